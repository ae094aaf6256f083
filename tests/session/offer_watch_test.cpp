// What tells an end in the fast mode that its peer has started anew: an offer, whole or split across
// reads, among frames; not an answer, not a damaged offer.
#include "session/offer_watch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

struct WatchCase {
  const char* name;
  std::vector<std::string> reads;
  bool saw;  // after the last read
};

void PrintTo(const WatchCase& tested, std::ostream* out) { *out << tested.name; }

class OfferWatchTest : public testing::TestWithParam<WatchCase> {};

TEST_P(OfferWatchTest, SeesOnlyAWholeOffer) {
  OfferWatch watch;
  bool saw = false;
  for (const std::string& read : GetParam().reads) saw = watch.Saw(read);
  EXPECT_EQ(saw, GetParam().saw);
}

INSTANTIATE_TEST_SUITE_P(
    Reads, OfferWatchTest,
    testing::Values(WatchCase{"AnOfferAlone", {"ZO120FC6"}, true},
                    WatchCase{"AfterStartTokensAndFrameBytes", {"\x02\x01\x00"s + "AAZO120FC6"}, true},
                    WatchCase{"SplitAcrossReads", {"\x05\x00Z"s, "O12", "0FC6"}, true},
                    WatchCase{"AnAnswer", {"ZK120F06"}, false},
                    WatchCase{"ADamagedOffer", {"ZO120FC7"}, false},
                    WatchCase{"FramesAlone", {"\x02\x01\x01\x5A\x4F\x00"s}, false}),
    [](const testing::TestParamInfo<WatchCase>& tested) { return tested.param.name; });

}  // namespace
