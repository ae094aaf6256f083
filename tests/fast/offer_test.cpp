/*
 * Pins the eight-character text of an offer, its way back, and its refusal when damaged or
 * misshapen. The text is ZO for an offer or ZK for an accept, a hex digit of version, two of the
 * payload limit in units of 64, one of flags, and two of check. The flags add 1 for keepalive, 2
 * for outcomes, 4 for compressed data and 8 for resuming.
 */
#include "fast/offer.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Offer, TheDocumentedPackets) {
  EXPECT_EQ(EncodeOffer({}), "ZO120375");
  EXPECT_EQ(EncodeOffer({.role = FastOffer::Role::Accept}), "ZK1203B5");
  // An end that does not tell what becomes of the files it receives, as earlier builds.
  EXPECT_EQ(EncodeOffer({.reportsOutcomes = false}), "ZO120159");
  EXPECT_EQ(EncodeOffer({.role = FastOffer::Role::Accept, .reportsOutcomes = false}), "ZK120199");
  // 512 / 64 gives "08", and with outcomes off the keepalive flag alone is left, 1.
  EXPECT_EQ(EncodeOffer({.role = FastOffer::Role::Accept, .maxPayload = 512, .reportsOutcomes = false}), "ZK1081FF");
  // An end that takes compressed file data, as earlier builds.
  EXPECT_EQ(EncodeOffer({.takesCompressed = true}), "ZO12076C");
  EXPECT_EQ(EncodeOffer({.role = FastOffer::Role::Accept, .takesCompressed = true}), "ZK1207AC");
  // And the messages that go on with a file or end it early, as earlier builds.
  EXPECT_EQ(EncodeOffer({.takesCompressed = true, .resumes = true}), "ZO120FC6");
  EXPECT_EQ(EncodeOffer({.role = FastOffer::Role::Accept, .takesCompressed = true, .resumes = true}), "ZK120F06");
  // Version 2, with repairs, as this build.
  EXPECT_EQ(EncodeOffer({.version = 2, .takesCompressed = true, .resumes = true}), "ZO220F28");
  EXPECT_EQ(EncodeOffer({.role = FastOffer::Role::Accept, .version = 2, .takesCompressed = true, .resumes = true}), "ZK220FE8");
}

TEST(Offer, RoundTrips) {
  // Edges of the digits: version 15 is F, 16320 is 255 × 64 or FF, and 64 is 01.
  for (const FastOffer& offer : {FastOffer{}, FastOffer{.role = FastOffer::Role::Accept, .version = 15, .maxPayload = 16320, .keepalive = false, .reportsOutcomes = false},
                                 FastOffer{.maxPayload = 64}, FastOffer{.keepalive = false, .takesCompressed = true},
                                 FastOffer{.reportsOutcomes = false, .resumes = true}})
    EXPECT_EQ(DecodeOffer(EncodeOffer(offer)), offer);
}

TEST(Offer, EveryOneBitErrorIsRefused) {
  for (const FastOffer& offer : {FastOffer{}, FastOffer{.role = FastOffer::Role::Accept}, FastOffer{.reportsOutcomes = false},
                                 FastOffer{.role = FastOffer::Role::Accept, .reportsOutcomes = false},
                                 FastOffer{.takesCompressed = true}, FastOffer{.role = FastOffer::Role::Accept, .takesCompressed = true},
                                 FastOffer{.takesCompressed = true, .resumes = true}}) {
    const std::string good = EncodeOffer(offer);
    // Flip 10 turns the O into K, an offer into an accept, so the check must cover the role.
    // Flipping 0x20 turns the C of "6C" into c, so lowercase digits must be refused although their
    // value is the same.
    for (std::size_t bit = 0; bit < 8 * good.size(); ++bit) {
      std::string damaged = good;
      damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
      EXPECT_FALSE(DecodeOffer(damaged)) << damaged;
    }
  }
}

TEST(Offer, RefusesPacketsOfOtherShapes) {
  const std::string good = EncodeOffer({});
  for (const std::string& bad : {good.substr(0, 7), good + "A", std::string("A"), std::string("ZO1101") + "xx",
                                 std::string("ZO0101") + EncodeOffer({}).substr(6), std::string("ZO1001") + "00"})
    EXPECT_FALSE(DecodeOffer(bad)) << bad;
}

}  // namespace
