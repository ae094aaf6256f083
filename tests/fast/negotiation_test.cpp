#include "fast/negotiation.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "fast/frame_codec.h"
#include "fast/offer.h"

namespace {

using Action = Negotiation::Verdict::Action;
using namespace std::string_literals;

const FastSettings kOwn;

std::string Keepalive() {
  std::string frame;
  EncodeFrame({.ack = 0}, "", frame);
  return frame;
}

// What the accepter writes at its switch: the answer, then the opening of the fast mode.
const std::string kAnswer512 = "ZK1081FF";
const std::string kOpening = "\0\0\0"s + Keepalive();

// One read that the offerer takes after its offer, and what it should make of it.
struct Read {
  std::string bytes;
  bool legacyKind;
  Action action;
  bool stillHolding;  // still waiting for the answer afterwards, writing only Idles
};

struct Reply {
  const char* what;
  std::vector<Read> reads;
  std::size_t peerPayload;  // once switched; 0 when the end stays in the legacy protocol
};

void PrintTo(const Reply& reply, std::ostream* out) { *out << reply.what; }

class OffererHears : public ::testing::TestWithParam<Reply> {};

TEST_P(OffererHears, TheReadsDecide) {
  Negotiation negotiation(false, kOwn);
  negotiation.OnRead("A", true);
  ASSERT_EQ(negotiation.OfferInPlaceOfIdle(), "ZO220F28");
  EXPECT_TRUE(negotiation.holdsSending());
  Negotiation::Verdict verdict;
  for (const Read& read : GetParam().reads) {
    verdict = negotiation.OnRead(read.bytes, read.legacyKind);
    EXPECT_EQ(verdict.action, read.action) << read.bytes;
    EXPECT_EQ(negotiation.holdsSending(), read.stillHolding) << read.bytes;
  }
  if (GetParam().peerPayload == 0) {
    EXPECT_NE(verdict.action, Action::Switch);
    return;
  }
  EXPECT_EQ(negotiation.agreed().peerMaxPayload, GetParam().peerPayload);
  // An answer the line damaged says nothing an offerer may count on.
  if (GetParam().peerPayload == 64) {
    EXPECT_FALSE(negotiation.agreed().peerReportsOutcomes);
    EXPECT_FALSE(negotiation.agreed().peerTakesCompressed);
  }
  // Whatever came with the answer or before the first frame belongs to the fast mode.
  if (!verdict.fastBytes.empty()) {
    EXPECT_TRUE(FindFastFrame(verdict.fastBytes));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, OffererHears,
    ::testing::Values(
        Reply{"the answer and the opening in one read", {{kAnswer512 + kOpening, false, Action::Switch, false}}, 512},
        Reply{"the answer alone, then the opening",
              {{kAnswer512, false, Action::Switch, false}}, 512},
        Reply{"a legacy peer: two legacy packets", {{"A", true, Action::Legacy, true}, {"2Merhaba", true, Action::Legacy, false}}, 0},
        Reply{"two tokens: a legacy packet ahead of the answer",
              {{"A", true, Action::Legacy, true}, {kAnswer512 + kOpening, false, Action::Switch, false}}, 512},
        Reply{"a damaged first copy of the answer, then the second",
              {{"ZK1081FE", false, Action::Ignore, true}, {kAnswer512 + kOpening, false, Action::Switch, false}}, 512},
        Reply{"a damaged answer, then a keepalive",
              {{"ZK1081FE", false, Action::Ignore, true}, {Keepalive(), false, Action::Switch, false}}, 64},
        Reply{"a damaged answer with the opening in the same read", {{"ZK1081FE" + kOpening, false, Action::Switch, false}}, 64},
        Reply{"an answer damaged into a legacy kind, then frames",
              {{"AK1081FF", true, Action::Legacy, true}, {kOpening, false, Action::Switch, false}}, 64},
        Reply{"a keepalive split over two reads",
              {{"ZK1081F", false, Action::Ignore, true}, {"\0"s + Keepalive().substr(0, 4), false, Action::Legacy, true},
               {Keepalive().substr(4), false, Action::Switch, false}},
              64},
        Reply{"both ends offered: the peer's offer", {{EncodeOffer({.maxPayload = 512}), false, Action::Accept, false}}, 512}));

TEST(Negotiation, OffersOnceOnlyAfterHearingThePeerAndNeverWithLegacy) {
  Negotiation negotiation(false, kOwn);
  EXPECT_FALSE(negotiation.OfferInPlaceOfIdle());
  negotiation.OnRead("A", true);
  EXPECT_TRUE(negotiation.OfferInPlaceOfIdle());
  EXPECT_FALSE(negotiation.OfferInPlaceOfIdle());

  Negotiation legacy(true, kOwn);
  legacy.OnRead("A", true);
  EXPECT_FALSE(legacy.OfferInPlaceOfIdle());
  EXPECT_EQ(legacy.OnRead(EncodeOffer({}), false).action, Action::Legacy);
}

TEST(Negotiation, AnOfferIsAnsweredAndSwitchesEvenAfterSettlingOnLegacy) {
  Negotiation negotiation(false, kOwn);
  negotiation.OnRead("A", true);
  negotiation.OfferInPlaceOfIdle();
  negotiation.OnRead("A", true);
  negotiation.OnRead("A", true);  // settled: the own offer was damaged on the way
  const Negotiation::Verdict verdict = negotiation.OnRead(EncodeOffer({.maxPayload = 256, .keepalive = false}), false);
  EXPECT_EQ(verdict.action, Action::Accept);
  EXPECT_EQ(verdict.answer, "ZK220FE8ZK220FE8");
  EXPECT_EQ(negotiation.agreed().peerMaxPayload, 256u);
  EXPECT_FALSE(negotiation.agreed().peerKeepsAlive);
  EXPECT_TRUE(negotiation.agreed().peerReportsOutcomes);
  EXPECT_FALSE(negotiation.agreed().peerTakesCompressed);  // an offer of the builds before compression
  // Switched: nothing more is negotiated.
  EXPECT_EQ(negotiation.OnRead(EncodeOffer({}), false).action, Action::Legacy);
}

TEST(Negotiation, ADamagedOfferIsALegacyPacketOfAnUnknownKind) {
  Negotiation negotiation(false, kOwn);
  EXPECT_EQ(negotiation.OnRead("ZO110101", false).action, Action::Legacy);
  EXPECT_FALSE(negotiation.holdsSending());
}

TEST(FindFastFrame, OnlyAFrameWhoseHeaderChecksAndThatAcknowledgesNothing) {
  EXPECT_EQ(FindFastFrame(Keepalive()), 0u);
  for (const FrameHeader& acknowledging : {FrameHeader{.ack = 7}, FrameHeader{.ack = 0, .received = 1},
                                           FrameHeader{.hasNak = true, .ack = 0, .nak = 0}}) {
    std::string frame;
    EncodeFrame(acknowledging, "", frame);
    EXPECT_FALSE(FindFastFrame(frame)) << int{acknowledging.ack};
  }
  EXPECT_EQ(FindFastFrame("2Merhaba" + kOpening), 10u);  // the last of the three delimiters
  EXPECT_FALSE(FindFastFrame("2Mer\0haba\0"s));
  EXPECT_FALSE(FindFastFrame(Keepalive().substr(0, 9)));
  // A report or a repair has no header: an end of an earlier start that measures damage sends a
  // report every second, and a restarted offerer that switched on it would wait for frames that
  // never come.
  std::string headerless;
  EncodeDamageReport(0.01, headerless);
  EncodeRepair(3, "\x05" "abcd", 4, 0, headerless);
  EXPECT_FALSE(FindFastFrame(headerless));
  EXPECT_TRUE(HoldsFastFrame(headerless));
}

}  // namespace
