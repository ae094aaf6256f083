// What a starting end drops while its peer may still be in an earlier start's fast mode: frames,
// whole or split across reads, a read that opens in the middle of one, and everything until frames
// have stopped for a while; a legacy peer's packets pass from its first.
#include "session/earlier_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "fast/frame_codec.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

std::string Keepalive(std::uint8_t ack) {
  std::string frame;
  EncodeFrame({.ack = ack}, "", frame);
  return frame;
}

struct Read {
  std::chrono::milliseconds at;
  std::string bytes;
  bool dropped;
};

struct EarlierCase {
  const char* name;
  std::vector<Read> reads;
};

void PrintTo(const EarlierCase& tested, std::ostream* out) { *out << tested.name; }

class EarlierRunTest : public testing::TestWithParam<EarlierCase> {};

TEST_P(EarlierRunTest, DropsWhatTheEarlierStartSends) {
  EarlierRun earlier;
  for (const Read& read : GetParam().reads) {
    EXPECT_EQ(!earlier.HandOn(read.bytes, SteadyTime(read.at), false).has_value(), read.dropped)
        << read.at.count() << " ms";
  }
}

const std::string kFrame = Keepalive(7);

INSTANTIATE_TEST_SUITE_P(
    Reads, EarlierRunTest,
    testing::Values(
        EarlierCase{"LegacyStart", {{0ms, "A", false}, {10ms, "1Ali", false}}},
        EarlierCase{"OfferFirst", {{0ms, "ZO12076C", false}}},
        EarlierCase{"StartTokensAndTheOfferInOneRead", {{0ms, "AAZO220F28", false}}},
        EarlierCase{"APieceOfAFrameThatOpensLikeAPacket",
                    {{0ms, "2" + std::string(22, '\xC3'), true}, {4ms, "A" + std::string(9, '\xC3'), true}, {8ms, "A", false}}},
        EarlierCase{"AFrameThenItsStopAndTheStartToken",
                    {{0ms, kFrame, true}, {1000ms, "A", true}, {1600ms, "A", false}}},
        EarlierCase{"AFrameSplitAcrossReads",
                    {{0ms, "\x05\x33" + kFrame.substr(2), true}, {900ms, kFrame.substr(0, 4), true},
                     {1000ms, kFrame.substr(4), true}, {2400ms, "A", true}, {2600ms, "A", false}}},
        EarlierCase{"OpensInsideAFrame", {{0ms, "\x05\x33\x44"s, true}, {4ms, "A\x07\x00"s, true}, {2000ms, "A", false}}},
        EarlierCase{"PiecesOfALongFrameWithADelimiter",
                    {{0ms, "\x05" + std::string(22, '\xC3'), true}, {4ms, "0\xC3\x91y\x00\x05"s, true}, {1000ms, "3ab", true},
                     {1600ms, "A", false}, {1610ms, "1Ali", false}}},
        EarlierCase{"AFrameAfterTheLegacyStart", {{0ms, "A", false}, {10ms, kFrame, true}, {1000ms, "A", true}}}),
    [](const testing::TestParamInfo<EarlierCase>& tested) { return tested.param.name; });

// Once this end has offered, the earlier start's frames and their pieces are still dropped, and a
// fresh accepter's first frame, split across reads, goes on whole for the switch.
TEST(EarlierRunAfterTheOffer, HandsOnOnlyAFrameThatAcknowledgesNothing) {
  EarlierRun earlier;
  const std::string fresh = "\0"s + Keepalive(0);  // as the accepter's opening has it
  EXPECT_FALSE(earlier.HandOn(kFrame, SteadyTime(0ms), true));
  EXPECT_FALSE(earlier.HandOn("2ab" + std::string(20, '\xC3'), SteadyTime(5ms), true));
  EXPECT_FALSE(earlier.HandOn(fresh.substr(0, 5), SteadyTime(10ms), true));
  EXPECT_EQ(earlier.HandOn(fresh.substr(5), SteadyTime(15ms), true), fresh);
}

}  // namespace
