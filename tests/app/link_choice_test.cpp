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

}  // namespace
