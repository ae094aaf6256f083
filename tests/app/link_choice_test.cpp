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
  int lineRate;
  int highestRate;
};

void PrintTo(const LineRate& line, std::ostream* out) {
  for (const std::string& word : line.words) *out << word << ' ';
}

class FastModeTimingTest : public ::testing::TestWithParam<LineRate> {
 protected:
  SessionOptions Chosen() const {
    const Options options = ParseWords(GetParam().words);
    EXPECT_EQ(options.action, Options::Action::Run) << options.refusal;
    return SessionOptionsFor(options);
  }
};

// The fast mode times its frames for the line: ten bits a character at the rate the link runs at.
TEST_P(FastModeTimingTest, FollowsTheRateOfTheLink) {
  EXPECT_EQ(Chosen().charactersPerSecond, GetParam().charactersPerSecond);
}

// The fast mode may raise the line from the rate it starts at to --max-baud; an unpaced cable has
// no rate to raise, and without --max-baud nothing changes.
TEST_P(FastModeTimingTest, MayRaiseTheRateFromTheLinksUpToTheHighestAllowed) {
  EXPECT_EQ(Chosen().lineRate, GetParam().lineRate);
  EXPECT_EQ(Chosen().highestRate, GetParam().highestRate);
}

INSTANTIATE_TEST_SUITE_P(
    Links, FastModeTimingTest,
    ::testing::Values(LineRate{{}, 5760, 57600, 57600}, LineRate{{"--baud=115200"}, 11520, 115200, 57600},
                      LineRate{{"--baud=250000"}, 25000, 250000, 57600}, LineRate{{"--baud=50"}, 5, 50, 57600},
                      LineRate{{"--virtual-cable=a", "--cable-baud=9600"}, 960, 9600, 57600},
                      LineRate{{"--virtual-cable=a", "--cable-baud=0"}, 400'000, 0, 57600},
                      LineRate{{"--max-baud=921600"}, 5760, 57600, 921600},
                      LineRate{{"--baud=115200", "--max-baud", "230400"}, 11520, 115200, 230400},
                      LineRate{{"--virtual-cable=a", "--max-baud=460800"}, 5760, 57600, 460800}));

}  // namespace
