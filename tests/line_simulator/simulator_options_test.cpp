#include "tests/line_simulator/simulator_options.h"

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

namespace {

SimulatorOptions Parse(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "line_simulator");
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  pointers.push_back(nullptr);
  return ParseSimulatorOptions(static_cast<int>(arguments.size()), pointers.data());
}

TEST(SimulatorOptionsTest, ReadsEveryOption) {
  const SimulatorOptions options =
      Parse({"--link-a", "/tmp/a", "--link-b=/tmp/b", "--baud", "9600", "--max-clean-baud", "4800", "--noise", "0.0001", "--stall-ms", "2.5",
             "--stall-share", "0.02", "--burst-ms", "16", "--seed", "18446744073709551615", "--buffer", "64",
             "--trace", "/tmp/t"});
  ASSERT_EQ(options.action, SimulatorOptions::Action::Run) << options.refusal;
  EXPECT_EQ(options.linkA, "/tmp/a");
  EXPECT_EQ(options.linkB, "/tmp/b");
  EXPECT_EQ(options.line.baud, 9600);
  EXPECT_EQ(options.line.maxCleanBaud, 4800);
  EXPECT_DOUBLE_EQ(options.line.noise, 0.0001);
  EXPECT_EQ(options.line.stallNanos, 2'500'000);
  EXPECT_DOUBLE_EQ(options.line.stallShare, 0.02);
  EXPECT_EQ(options.line.burstNanos, 16'000'000);
  EXPECT_EQ(options.seed, 18446744073709551615u);
  EXPECT_EQ(options.line.buffer, 64u);
  EXPECT_EQ(options.tracePath, "/tmp/t");
}

TEST(SimulatorOptionsTest, DefaultsAreAClean57600BaudLineWithAFreshSeed) {
  const SimulatorOptions options = Parse({"--link-a", "a", "--link-b", "b"});
  ASSERT_EQ(options.action, SimulatorOptions::Action::Run);
  EXPECT_EQ(options.line.baud, 57600);
  EXPECT_EQ(options.line.buffer, 4096u);
  EXPECT_EQ(options.line.maxCleanBaud, 0);
  EXPECT_EQ(options.line.noise, 0);
  EXPECT_EQ(options.line.stallShare, 0);
  EXPECT_EQ(options.line.burstNanos, 0);
  EXPECT_FALSE(options.seed.has_value());
}

struct RefusedLine {
  std::vector<std::string> arguments;
  std::string reason;
};

void PrintTo(const RefusedLine& line, std::ostream* out) { *out << line.reason; }

class RefusedOptionsTest : public testing::TestWithParam<RefusedLine> {};

TEST_P(RefusedOptionsTest, IsRefusedWithItsReason) {
  const SimulatorOptions options = Parse(GetParam().arguments);
  EXPECT_EQ(options.action, SimulatorOptions::Action::Refuse);
  EXPECT_NE(options.refusal.find(GetParam().reason), std::string::npos) << options.refusal;
}

INSTANTIATE_TEST_SUITE_P(
    CommandLines, RefusedOptionsTest,
    testing::Values(RefusedLine{{"--link-a", "a"}, "both --link-a and --link-b"},
                    RefusedLine{{"--link-a", "a", "--link-b", "a"}, "the same path"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "--noise", "1.5"}, "invalid value '1.5'"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "--baud", "-1"}, "invalid value '-1'"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "--baud", "96OO"}, "invalid value '96OO'"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "--buffer", "0"}, "invalid value '0'"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "--max-clean-baud", "0"}, "invalid value '0'"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "--baud", "0", "--max-clean-baud", "9600"},
                                "needs a paced line"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "--stall-ms", "5"}, "go together"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "--speed", "5"}, "unknown option '--speed'"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "--seed"}, "needs a value"},
                    RefusedLine{{"--link-a", "a", "--link-b", "b", "extra"}, "unexpected argument 'extra'"}));

}  // namespace
