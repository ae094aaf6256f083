/*
 * Checks how an end's own settings become the offer it sends, and how they combine with the peer's
 * offer into the settings both work by. What an end accepts comes from its own side; what it may
 * send, and which optional messages the peer takes, come from the offer.
 */
#include "fast/agreement.h"

#include <gtest/gtest.h>

namespace {

TEST(Agreement, EachEndSendsWhatThePeerAcceptsAndWatchesAPeerThatKeepsAlive) {
  const FastSettings own;
  const FastSettings agreed = AgreedSettings(own, {.role = FastOffer::Role::Accept, .maxPayload = 256, .keepalive = false});
  EXPECT_EQ(agreed.maxPayload, own.maxPayload);
  EXPECT_EQ(agreed.peerMaxPayload, 256u);
  EXPECT_FALSE(agreed.peerKeepsAlive);
  EXPECT_TRUE(AgreedSettings(own, {}).peerKeepsAlive);
}

TEST(Agreement, ASenderWaitsForTheFateOfItsFilesOnlyWhenThePeerPromisedToTell) {
  EXPECT_TRUE(OwnOffer(FastOffer::Role::Offer, {}).reportsOutcomes);
  EXPECT_TRUE(AgreedSettings({}, {}).peerReportsOutcomes);
  // An offer reports outcomes unless it says otherwise, whereas compression and resuming count as
  // absent until offered.
  EXPECT_FALSE(AgreedSettings({}, {.reportsOutcomes = false}).peerReportsOutcomes);
}

TEST(Agreement, FileDataGoCompressedOnlyToAPeerThatTakesThem) {
  EXPECT_TRUE(OwnOffer(FastOffer::Role::Offer, {}).takesCompressed);
  FastSettings plainOnly;
  plainOnly.takesCompressed = false;
  EXPECT_FALSE(OwnOffer(FastOffer::Role::Accept, plainOnly).takesCompressed);
  EXPECT_TRUE(AgreedSettings({}, {.takesCompressed = true}).peerTakesCompressed);
  EXPECT_FALSE(AgreedSettings({}, {}).peerTakesCompressed);
}

TEST(Agreement, ACancelIsToldOnlyToAPeerThatTakesIt) {
  EXPECT_TRUE(OwnOffer(FastOffer::Role::Accept, {}).resumes);
  EXPECT_TRUE(AgreedSettings({}, {.resumes = true}).peerResumes);
  EXPECT_FALSE(AgreedSettings({}, {}).peerResumes);
}

TEST(Agreement, TheOwnOfferStatesALengthThePacketCanCarry) {
  struct Case {
    std::size_t accepted;
    std::size_t offered;
  };
  // The offered length is fitted to what the packet can state: 1000 drops to 960, which is 15 *
  // 64, 10 is raised to 64 and 100,000 is held at 4096.
  for (const Case c : {Case{1024, 1024}, Case{1000, 960}, Case{10, 64}, Case{100'000, 4096}}) {
    FastSettings settings;
    settings.maxPayload = c.accepted;
    const FastOffer offer = OwnOffer(FastOffer::Role::Offer, settings);
    EXPECT_EQ(offer.maxPayload, c.offered) << c.accepted;
    EXPECT_EQ(DecodeOffer(EncodeOffer(offer)), offer);
    // The end has to work by the length it offered, not by the one configured.
    EXPECT_EQ(AgreedSettings(settings, {}).maxPayload, c.offered);
  }
}

}  // namespace
