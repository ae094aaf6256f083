/*
 * Feeds lists of words through ParseWords into ParseOptions and checks the Options that come back:
 * the action, the values and, for a refused line, the reason. Defaults, spellings and precedence
 * have tests of their own, while two parameterized suites run tables of accepted rates and refused
 * lines. One test reads the manual page at SERIAKTAR_MANPAGE and compares it with HelpText, so the
 * two have to change together.
 */
#include "app/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "app/app_texts.h"
#include "tests/app/parse_words.h"

namespace {

TEST(OptionsTest, WithoutOptionsTheProgramRunsOnSerialPortOne) {
  const Options options = ParseWords({});
  EXPECT_EQ(options.action, Options::Action::Run);
  EXPECT_EQ(options.port, "/dev/ttyS0");
  EXPECT_EQ(options.baud, 57600);
  EXPECT_TRUE(options.cableName.empty());
  EXPECT_FALSE(options.ignoreCts);
  EXPECT_TRUE(options.toolkitArguments.empty());
}

TEST(OptionsTest, ValuesComeAfterAnEqualsSignOrAsTheNextArgument) {
  EXPECT_EQ(ParseWords({"--port=/dev/ttyUSB0"}).port, "/dev/ttyUSB0");
  EXPECT_EQ(ParseWords({"--port", "/dev/ttyACM0", "--ignore-cts"}).port, "/dev/ttyACM0");
  EXPECT_TRUE(ParseWords({"--ignore-cts"}).ignoreCts);
  EXPECT_FALSE(ParseWords({}).choosePort);
  EXPECT_TRUE(ParseWords({"--choose-port", "--baud=115200"}).choosePort);
  EXPECT_TRUE(ParseWords({"--legacy"}).legacy);
  // Zero is a rate for the cable, though --baud=0 is refused; with no --cable-baud the cable gets
  // 57600, so a given 0 must not be taken for an absent value.
  const Options cable = ParseWords({"--virtual-cable", "demo", "--cable-baud=0"});
  EXPECT_EQ(cable.cableName, "demo");
  EXPECT_EQ(cable.cableBaud, 0);
  EXPECT_EQ(ParseWords({"--virtual-cable=demo"}).cableBaud, 57600);
  EXPECT_EQ(ParseWords({"--virt=demo"}).cableName, "demo");  // a unique abbreviation, as GNU allows
}

TEST(OptionsTest, HelpAndVersionWinOverEverythingAfterThem) {
  // --bogus alone is refused, so these lines show that a help option decides the action before the
  // unknown word after it counts. A valid option in front, as with --port below, does not change
  // that.
  EXPECT_EQ(ParseWords({"--help", "--bogus"}).action, Options::Action::ShowHelp);
  EXPECT_EQ(ParseWords({"-h", "--bogus"}).action, Options::Action::ShowHelp);
  EXPECT_EQ(ParseWords({"--port=/dev/x", "-h"}).action, Options::Action::ShowHelp);
  EXPECT_EQ(ParseWords({"--port=/dev/x", "--version"}).action, Options::Action::ShowVersion);
  EXPECT_NE(HelpText("seriaktar").find("--virtual-cable"), std::string::npos);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test that leaves the version itself open.
  EXPECT_EQ(VersionText().rfind("seriaktar (SeriAktar) ", 0), 0u);
}

// The manual page is written by hand; an option added to the help and not to the page fails here.
TEST(OptionsTest, TheManualPageDescribesEveryOptionOfTheHelp) {
  std::ifstream page(SERIAKTAR_MANPAGE);
  ASSERT_TRUE(page) << SERIAKTAR_MANPAGE;
  const std::string roff{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
  const std::string help = HelpText("seriaktar");
  // "  --port=AYGIT", or with a short form before it, "  -h, --help".
  const std::regex optionAtLineStart(R"(\n  (?:(-[a-z]), )?(--[a-z-]+))");
  // The page writes each hyphen as a backslash and a hyphen, so --port is looked for as \-\-port.
  const auto roffEscaped = [](const std::string& option) {
    return std::regex_replace(option, std::regex("-"), R"(\-)");
  };
  int options = 0;
  // Group 1 is the short form, empty where the line has none, and group 2 the long one up to its
  // first character that is neither a small letter nor a hyphen: "  --port=AYGIT" gives "" and
  // "--port", "  -h, --help" gives "-h" and "--help".
  for (std::sregex_iterator it(help.begin(), help.end(), optionAtLineStart), end; it != end; ++it, ++options) {
    const std::string shortForm = (*it)[1].str();
    const std::string longForm = roffEscaped((*it)[2].str());
    const std::string withShortForm = "\n.BR " + roffEscaped(shortForm) + R"( ", " )" + longForm;
    // An option with a short form needs both on one .BR line; one without may stand after .B or
    // .BI. The search ends with the option's name, so an argument behind it is not compared.
    const bool described = shortForm.empty() ? roff.find("\n.B " + longForm) != std::string::npos ||
                                                   roff.find("\n.BI " + longForm) != std::string::npos
                                             : roff.find(withShortForm) != std::string::npos;
    EXPECT_TRUE(described) << (*it)[0].str();
  }
  // Without a lower bound, a change in the help's layout that stops the pattern from matching
  // would let the loop pass with nothing checked.
  EXPECT_GE(options, 10);  // every option of the help was found, the short form's line too
}

TEST(OptionsTest, ArgumentsAfterADoubleDashGoToTheToolkit) {
  const Options options = ParseWords({"--virtual-cable=demo", "--", "-geometry", "+0+0"});
  EXPECT_EQ(options.action, Options::Action::Run);
  // The double dash itself is dropped and the words after it keep their order.
  EXPECT_EQ(options.toolkitArguments, (std::vector<std::string>{"-geometry", "+0+0"}));
}

struct RateLine {
  std::vector<std::string> words;
  int baud;
};

// GoogleTest finds this by argument-dependent lookup and names a failing case with it. The last
// word holds the rate in both spellings: "--baud=50" or a bare "250000".
void PrintTo(const RateLine& line, std::ostream* out) { *out << line.words.back(); }

class PortRateTest : public ::testing::TestWithParam<RateLine> {};

TEST_P(PortRateTest, IsTheRateOfThePort) {
  const Options options = ParseWords(GetParam().words);
  ASSERT_EQ(options.action, Options::Action::Run) << options.refusal;
  EXPECT_EQ(options.baud, GetParam().baud);
}

// 50 and 4000000 are the ends of the accepted range; their neighbours 49 and 4000001 are among the
// refused lines.
INSTANTIATE_TEST_SUITE_P(Rates, PortRateTest,
                         ::testing::Values(RateLine{{"--baud=115200"}, 115200},
                                           RateLine{{"--port", "/dev/ttyUSB0", "--baud", "250000"}, 250000},
                                           RateLine{{"--baud=50"}, 50},
                                           RateLine{{"--baud=4000000"}, 4'000'000}));

TEST(OptionsTest, ARefusedRateNamesTheOptionTheValueAndTheRange) {
  EXPECT_EQ(ParseWords({"--baud=hızlı"}).refusal, "--baud için geçersiz hız: 'hızlı' (50 ile 4000000 arasında bir tam sayı olmalı)");
  EXPECT_EQ(ParseWords({"--virtual-cable=a", "--cable-baud=-5"}).refusal,
            "--cable-baud için geçersiz hız: '-5' (0 ile 4000000 arasında bir tam sayı olmalı)");
}

class RefusedCommandLineTest : public ::testing::TestWithParam<std::vector<std::string>> {};

// Only the presence of a reason is checked here; the wording for rates is fixed in the test above.
TEST_P(RefusedCommandLineTest, IsRefusedWithAReason) {
  const Options options = ParseWords(GetParam());
  EXPECT_EQ(options.action, Options::Action::Refuse);
  EXPECT_FALSE(options.refusal.empty());
}

// Besides unknown words and missing values, the table holds numbers with trailing text, such as
// 115200bps, and options that are valid alone but not together: a virtual cable excludes those of
// a real port, and --cable-baud needs a cable.
INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedCommandLineTest,
    ::testing::Values(std::vector<std::string>{"--bogus"}, std::vector<std::string>{"-p"},
                      std::vector<std::string>{"--port"}, std::vector<std::string>{"/dev/ttyS1"},
                      std::vector<std::string>{"--virtual-cable=a", "--cable-baud=fast"},
                      std::vector<std::string>{"--virtual-cable=a", "--cable-baud=-5"},
                      std::vector<std::string>{"--cable-baud=9600"},
                      std::vector<std::string>{"--baud=49"}, std::vector<std::string>{"--baud=4000001"},
                      std::vector<std::string>{"--baud=0"}, std::vector<std::string>{"--baud=hızlı"},
                      std::vector<std::string>{"--baud=115200bps"}, std::vector<std::string>{"--baud="},
                      std::vector<std::string>{"--baud"}, std::vector<std::string>{"--max-baud=49"},
                      std::vector<std::string>{"--max-baud=4000001"}, std::vector<std::string>{"--max-baud=hızlı"},
                      std::vector<std::string>{"--virtual-cable=a", "--baud=115200"},
                      std::vector<std::string>{"--virtual-cable=a", "--port=/dev/ttyS1"},
                      std::vector<std::string>{"--virtual-cable=a", "--ignore-cts"},
                      std::vector<std::string>{"--virtual-cable=a", "--choose-port"},
                      std::vector<std::string>{"--choose-port=/dev/ttyS1"}));

}  // namespace
