#include "app/link_choice.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "tests/app/parse_words.h"

namespace {

struct LineRate {
  std::vector<std::string> words;
  int charactersPerSecond;
};

void PrintTo(const LineRate& line, std::ostream* out) {
  for (const std::string& word : line.words) *out << word << ' ';
}

class FastModeTimingTest : public ::testing::TestWithParam<LineRate> {};

// The fast mode times its frames for the line: ten bits a character at the rate the link runs at.
TEST_P(FastModeTimingTest, FollowsTheRateOfTheLink) {
  const Options options = ParseWords(GetParam().words);
  ASSERT_EQ(options.action, Options::Action::Run) << options.refusal;
  EXPECT_EQ(SessionOptionsFor(options).charactersPerSecond, GetParam().charactersPerSecond);
}

INSTANTIATE_TEST_SUITE_P(
    Links, FastModeTimingTest,
    ::testing::Values(LineRate{{}, 5760}, LineRate{{"--baud=115200"}, 11520}, LineRate{{"--baud=250000"}, 25000},
                      LineRate{{"--baud=50"}, 5}, LineRate{{"--virtual-cable=a", "--cable-baud=9600"}, 960},
                      LineRate{{"--virtual-cable=a", "--cable-baud=0"}, 400'000}));

struct RateLimits {
  std::vector<std::string> words;
  int lineRate;
  int highestRate;
};

void PrintTo(const RateLimits& limits, std::ostream* out) {
  for (const std::string& word : limits.words) *out << word << ' ';
}

class RateLimitsTest : public ::testing::TestWithParam<RateLimits> {};

// The fast mode may raise the line from the rate it starts at to --max-baud; an unpaced cable has
// no rate to raise, and without --max-baud nothing changes.
TEST_P(RateLimitsTest, StartAtTheLinksRateAndGoUpToTheHighestAllowed) {
  const Options options = ParseWords(GetParam().words);
  ASSERT_EQ(options.action, Options::Action::Run) << options.refusal;
  EXPECT_EQ(SessionOptionsFor(options).lineRate, GetParam().lineRate);
  EXPECT_EQ(SessionOptionsFor(options).highestRate, GetParam().highestRate);
}

INSTANTIATE_TEST_SUITE_P(
    Links, RateLimitsTest,
    ::testing::Values(RateLimits{{}, 57600, 57600}, RateLimits{{"--max-baud=921600"}, 57600, 921600},
                      RateLimits{{"--baud=115200", "--max-baud", "230400"}, 115200, 230400},
                      RateLimits{{"--baud=115200"}, 115200, 57600},
                      RateLimits{{"--virtual-cable=a", "--max-baud=460800"}, 57600, 460800},
                      RateLimits{{"--virtual-cable=a", "--cable-baud=0", "--max-baud=460800"}, 0, 460800}));

}  // namespace
