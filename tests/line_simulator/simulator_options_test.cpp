/*
 * Checks the parser and the control commands through their public functions alone, without devices
 * or a running line. Command lines go through Parse, which builds an argv as main would receive
 * it; accepted ones are compared field by field, and refused ones by a piece of their reason. The
 * refusals and the control commands are tables of cases, each run as its own test, so a new rule
 * usually needs just a new row. Many tests parse in one process, which depends on the parser
 * resetting getopt's state at each call.
 */
#include "tests/line_simulator/simulator_options.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <vector>

namespace {

SimulatorOptions Parse(std::vector<std::string> arguments) {
  // The program's name takes place 0, which getopt_long skips. It must go in before the pointers
  // are taken, as inserting can move the strings.
  arguments.insert(arguments.begin(), "line_simulator");
  std::vector<char*> pointers;
  for (std::string& argument : arguments) pointers.push_back(argument.data());
  // argv ends with a null pointer that argc does not count, hence the size of `arguments` and not
  // of `pointers` below.
  pointers.push_back(nullptr);
  return ParseSimulatorOptions(static_cast<int>(arguments.size()), pointers.data());
}

TEST(SimulatorOptionsTest, ReadsEveryOption) {
  // Both ways of giving a value are covered: "--link-a" takes the next argument, "--link-b" takes
  // its value after an equals sign.
  const SimulatorOptions options =
      Parse({"--link-a", "/tmp/a", "--link-b=/tmp/b", "--baud", "9600", "--max-clean-baud", "4800", "--noise", "0.0001", "--stall-ms", "2.5",
             "--stall-share", "0.02", "--burst-ms", "16", "--seed", "18446744073709551615", "--buffer", "64",
             "--trace", "/tmp/t", "--slip", "0.001", "--damage-burst", "12", "--damage-share", "0.0005",
             "--alias-a", "/tmp/by-id-a", "--alias-b", "/tmp/by-id-b", "--reopen", "--control", "/tmp/c"});
  // Stops here with the reason if the line was refused, as every comparison below would then fail
  // without saying why.
  ASSERT_EQ(options.action, SimulatorOptions::Action::Run) << options.refusal;
  EXPECT_EQ(options.linkA, "/tmp/a");
  EXPECT_EQ(options.linkB, "/tmp/b");
  EXPECT_EQ(options.line.baud, 9600);
  EXPECT_EQ(options.line.maxCleanBaud, 4800);
  EXPECT_DOUBLE_EQ(options.line.noise, 0.0001);
  EXPECT_EQ(options.line.stallNanos, 2'500'000);
  EXPECT_DOUBLE_EQ(options.line.stallShare, 0.02);
  EXPECT_EQ(options.line.burstNanos, 16'000'000);
  // The highest 64-bit value, which would not survive being read as a signed number or a double.
  EXPECT_EQ(options.seed, 18446744073709551615u);
  EXPECT_EQ(options.line.buffer, 64u);
  EXPECT_EQ(options.tracePath, "/tmp/t");
  EXPECT_DOUBLE_EQ(options.line.slip, 0.001);
  EXPECT_EQ(options.line.damageBurst, 12u);
  EXPECT_DOUBLE_EQ(options.line.damageShare, 0.0005);
  EXPECT_EQ(options.aliasA, "/tmp/by-id-a");
  EXPECT_EQ(options.aliasB, "/tmp/by-id-b");
  EXPECT_TRUE(options.reopen);
  EXPECT_EQ(options.controlPath, "/tmp/c");
}

TEST(SimulatorOptionsTest, ScheduledFaultsComeInTheOrderOfTheirPoints) {
  // The points are given as 5000, 100, 40, with the second cut apart from its duration, which
  // shows that one --cut-for serves both cuts.
  const SimulatorOptions options =
      Parse({"--link-a", "a", "--link-b", "b", "--cut-after", "5000", "--cut-for", "12000", "--vanish-after", "100",
             "--vanish-for", "5000", "--vanish-end", "a", "--cut-after", "40"});
  ASSERT_EQ(options.action, SimulatorOptions::Action::Run) << options.refusal;
  // Must hold before the elements are indexed below.
  ASSERT_EQ(options.faults.size(), 3u);
  const std::vector<std::uint64_t> points{options.faults[0].afterCharacters, options.faults[1].afterCharacters,
                                          options.faults[2].afterCharacters};
  EXPECT_EQ(points, (std::vector<std::uint64_t>{40, 100, 5000}));
  EXPECT_EQ(options.faults[0].fault.kind, LineFault::Kind::Cut);
  // 12000 ms is 12 seconds, more than 32 bits of nanoseconds can hold.
  EXPECT_EQ(options.faults[0].fault.nanos, 12'000'000'000);
  EXPECT_EQ(options.faults[1].fault.kind, LineFault::Kind::Vanish);
  EXPECT_EQ(options.faults[1].fault.end, 0);
  EXPECT_EQ(options.faults[1].fault.nanos, 5'000'000'000);
}

TEST(SimulatorOptionsTest, DefaultsAreAClean57600BaudLineWithAFreshSeed) {
  // The help text states the rate 57600 and the buffer 4096 as defaults, so it must change along
  // with these values.
  const SimulatorOptions options = Parse({"--link-a", "a", "--link-b", "b"});
  ASSERT_EQ(options.action, SimulatorOptions::Action::Run);
  EXPECT_EQ(options.line.baud, 57600);
  EXPECT_EQ(options.line.buffer, 4096u);
  EXPECT_EQ(options.line.maxCleanBaud, 0);
  EXPECT_EQ(options.line.noise, 0);
  EXPECT_EQ(options.line.stallShare, 0);
  EXPECT_EQ(options.line.burstNanos, 0);
  EXPECT_FALSE(options.seed.has_value());
  EXPECT_EQ(options.line.slip, 0);
  EXPECT_EQ(options.line.damageBurst, 0u);
  EXPECT_TRUE(options.faults.empty());
  EXPECT_FALSE(options.reopen);
  EXPECT_EQ(options.controlPath, "");
}

// Both links, then `options`.
std::vector<std::string> AfterLinks(std::vector<std::string> options) {
  // The links come first so that the rule about them is met and the refusal comes from `options`.
  // Their paths "a" and "b" are also what the cases of clashing paths collide with.
  options.insert(options.begin(), {"--link-a", "a", "--link-b", "b"});
  return options;
}

struct RefusedLine {
  std::vector<std::string> arguments;
  // Only a part of the refusal, enough to tell which rule refused the line.
  std::string reason;
};

// GoogleTest finds this by the argument's type and names a failed case by its reason instead of
// dumping the bytes of the struct.
void PrintTo(const RefusedLine& line, std::ostream* out) { *out << line.reason; }

class RefusedOptionsTest : public testing::TestWithParam<RefusedLine> {};

TEST_P(RefusedOptionsTest, IsRefusedWithItsReason) {
  const SimulatorOptions options = Parse(GetParam().arguments);
  EXPECT_EQ(options.action, SimulatorOptions::Action::Refuse);
  EXPECT_NE(options.refusal.find(GetParam().reason), std::string::npos) << options.refusal;
}

// Each row breaks one rule. "-1" is refused for --baud by its range, but for --cut-after because
// an unsigned number takes no minus. A --damage-burst of 0 is refused as a value, before the check
// that pairs it with the share, and likewise "--vanish-end c" fails on its value although its
// other parts are complete.
INSTANTIATE_TEST_SUITE_P(
    CommandLines, RefusedOptionsTest,
    testing::Values(RefusedLine{{"--link-a", "a"}, "both --link-a and --link-b"},
                    RefusedLine{{"--link-a", "a", "--link-b", "a"}, "the same path"},
                    RefusedLine{AfterLinks({"--noise", "1.5"}), "invalid value '1.5'"},
                    RefusedLine{AfterLinks({"--baud", "-1"}), "invalid value '-1'"},
                    RefusedLine{AfterLinks({"--baud", "96OO"}), "invalid value '96OO'"},
                    RefusedLine{AfterLinks({"--buffer", "0"}), "invalid value '0'"},
                    RefusedLine{AfterLinks({"--max-clean-baud", "0"}), "invalid value '0'"},
                    RefusedLine{AfterLinks({"--baud", "0", "--max-clean-baud", "9600"}), "needs a paced line"},
                    RefusedLine{AfterLinks({"--stall-ms", "5"}), "go together"},
                    RefusedLine{AfterLinks({"--speed", "5"}), "unknown option '--speed'"},
                    RefusedLine{AfterLinks({"--seed"}), "needs a value"},
                    RefusedLine{AfterLinks({"extra"}), "unexpected argument 'extra'"},
                    RefusedLine{AfterLinks({"--slip", "2"}), "invalid value '2'"},
                    RefusedLine{AfterLinks({"--damage-burst", "8"}), "go together"},
                    RefusedLine{AfterLinks({"--damage-share", "0.1"}), "go together"},
                    RefusedLine{AfterLinks({"--damage-burst", "0", "--damage-share", "0.1"}), "invalid value '0'"},
                    RefusedLine{AfterLinks({"--cut-after", "100"}), "--cut-after and --cut-for"},
                    RefusedLine{AfterLinks({"--cut-for", "100"}), "--cut-after and --cut-for"},
                    RefusedLine{AfterLinks({"--cut-after", "1", "--cut-for", "0"}), "invalid value '0'"},
                    RefusedLine{AfterLinks({"--cut-after", "-1", "--cut-for", "5"}), "invalid value '-1'"},
                    RefusedLine{AfterLinks({"--vanish-after", "100"}), "--vanish-after and"},
                    RefusedLine{AfterLinks({"--vanish-end", "a"}), "needs --vanish-after"},
                    RefusedLine{AfterLinks({"--vanish-after", "1", "--vanish-for", "5", "--vanish-end", "c"}),
                                "invalid value 'c'"},
                    RefusedLine{AfterLinks({"--alias-b", "a"}), "the same path 'a'"},
                    RefusedLine{AfterLinks({"--control", "b"}), "the same path 'b'"}));

struct ControlCase {
  std::string command;
  std::optional<LineFault> fault;  // none: refused
};

void PrintTo(const ControlCase& control, std::ostream* out) { *out << "'" << control.command << "'"; }

class ControlCommandTest : public testing::TestWithParam<ControlCase> {};

TEST_P(ControlCommandTest, IsReadAsItsFaultOrRefusedWithTheCommandsThereAre) {
  std::string why;
  const std::optional<LineFault> fault = ParseControl(GetParam().command, why);
  // After this both have a fault or neither has, so the checks below can read the expected one
  // whenever `fault` is set.
  ASSERT_EQ(fault.has_value(), GetParam().fault.has_value()) << why;
  if (!fault) {
    // Every refusal, whatever its cause, must list the commands there are.
    EXPECT_NE(why.find("cut [MS], join, vanish a|b MS, stats"), std::string::npos) << why;
    return;
  }
  EXPECT_EQ(fault->kind, GetParam().fault->kind);
  EXPECT_EQ(fault->end, GetParam().fault->end);
  EXPECT_EQ(fault->nanos, GetParam().fault->nanos);
}

using Kind = LineFault::Kind;
// A bare "cut" has 0 nanoseconds, which stands for a cut that lasts until "join"; "cut 0" is
// refused, so it cannot be taken for one. Extra spaces are ignored, but extra words are not: "cut
// 5 6" and "join now" are refused. Ends a and b are 0 and 1, as on the command line.
INSTANTIATE_TEST_SUITE_P(
    Commands, ControlCommandTest,
    testing::Values(ControlCase{"cut", LineFault{.kind = Kind::Cut, .end = 0, .nanos = 0}},
                    ControlCase{"cut 8000", LineFault{.kind = Kind::Cut, .end = 0, .nanos = 8'000'000'000}},
                    ControlCase{"  cut   2.5 ", LineFault{.kind = Kind::Cut, .end = 0, .nanos = 2'500'000}},
                    ControlCase{"join", LineFault{.kind = Kind::Join, .end = 0, .nanos = 0}},
                    ControlCase{"stats", LineFault{.kind = Kind::Statistics, .end = 0, .nanos = 0}},
                    ControlCase{"vanish b 5000", LineFault{.kind = Kind::Vanish, .end = 1, .nanos = 5'000'000'000}},
                    ControlCase{"vanish a 1", LineFault{.kind = Kind::Vanish, .end = 0, .nanos = 1'000'000}},
                    ControlCase{"cut 0", std::nullopt}, ControlCase{"cut -5", std::nullopt},
                    ControlCase{"cut 9999999999", std::nullopt}, ControlCase{"cut 5 6", std::nullopt},
                    ControlCase{"vanish c 5", std::nullopt}, ControlCase{"vanish a", std::nullopt},
                    ControlCase{"join now", std::nullopt}, ControlCase{"jump", std::nullopt},
                    ControlCase{"", std::nullopt}));

}  // namespace
