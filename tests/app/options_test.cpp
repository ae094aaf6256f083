#include "app/options.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

namespace {

Options Parse(std::vector<std::string> words) {
  words.insert(words.begin(), "seriaktar");
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return ParseOptions(static_cast<int>(words.size()), argv.data());
}

TEST(OptionsTest, WithoutOptionsTheProgramRunsOnSerialPortOne) {
  const Options options = Parse({});
  EXPECT_EQ(options.action, Options::Action::Run);
  EXPECT_EQ(options.port, "/dev/ttyS0");
  EXPECT_TRUE(options.cableName.empty());
  EXPECT_FALSE(options.ignoreCts);
  EXPECT_TRUE(options.toolkitArguments.empty());
}

TEST(OptionsTest, ValuesComeAfterAnEqualsSignOrAsTheNextArgument) {
  EXPECT_EQ(Parse({"--port=/dev/ttyUSB0"}).port, "/dev/ttyUSB0");
  EXPECT_EQ(Parse({"--port", "/dev/ttyACM0", "--ignore-cts"}).port, "/dev/ttyACM0");
  EXPECT_TRUE(Parse({"--ignore-cts"}).ignoreCts);
  EXPECT_TRUE(Parse({"--legacy"}).legacy);
  const Options cable = Parse({"--virtual-cable", "demo", "--cable-baud=0"});
  EXPECT_EQ(cable.cableName, "demo");
  EXPECT_EQ(cable.cableBaud, 0);
  EXPECT_EQ(Parse({"--virtual-cable=demo"}).cableBaud, 57600);
  EXPECT_EQ(Parse({"--virt=demo"}).cableName, "demo");  // a unique abbreviation, as GNU allows
}

TEST(OptionsTest, HelpAndVersionWinOverEverythingAfterThem) {
  EXPECT_EQ(Parse({"--help", "--bogus"}).action, Options::Action::ShowHelp);
  EXPECT_EQ(Parse({"--port=/dev/x", "--version"}).action, Options::Action::ShowVersion);
  EXPECT_NE(HelpText("seriaktar").find("--virtual-cable"), std::string::npos);
  EXPECT_EQ(VersionText().rfind("seriaktar (SeriAktar) ", 0), 0u);
}

// The manual page is written by hand; an option added to the help and not to the page fails here.
TEST(OptionsTest, TheManualPageDescribesEveryOptionOfTheHelp) {
  std::ifstream page(SERIAKTAR_MANPAGE);
  ASSERT_TRUE(page) << SERIAKTAR_MANPAGE;
  const std::string roff{std::istreambuf_iterator<char>(page), std::istreambuf_iterator<char>()};
  const std::string help = HelpText("seriaktar");
  const std::regex optionAtLineStart(R"(\n  (--[a-z-]+))");
  std::vector<std::string> options;
  for (std::sregex_iterator it(help.begin(), help.end(), optionAtLineStart), end; it != end; ++it) {
    options.push_back((*it)[1].str());
  }
  ASSERT_FALSE(options.empty());
  for (const std::string& option : options) {
    const std::string escaped = std::regex_replace(option, std::regex("-"), R"(\-)");
    const bool described = roff.find("\n.B " + escaped) != std::string::npos ||
                           roff.find("\n.BI " + escaped) != std::string::npos;
    EXPECT_TRUE(described) << option;
  }
}

TEST(OptionsTest, ArgumentsAfterADoubleDashGoToTheToolkit) {
  const Options options = Parse({"--virtual-cable=demo", "--", "-geometry", "+0+0"});
  EXPECT_EQ(options.action, Options::Action::Run);
  EXPECT_EQ(options.toolkitArguments, (std::vector<std::string>{"-geometry", "+0+0"}));
}

class RefusedCommandLineTest : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(RefusedCommandLineTest, IsRefusedWithAReason) {
  const Options options = Parse(GetParam());
  EXPECT_EQ(options.action, Options::Action::Refuse);
  EXPECT_FALSE(options.refusal.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RefusedCommandLineTest,
    ::testing::Values(std::vector<std::string>{"--bogus"}, std::vector<std::string>{"-p"},
                      std::vector<std::string>{"--port"}, std::vector<std::string>{"/dev/ttyS1"},
                      std::vector<std::string>{"--virtual-cable=a", "--cable-baud=fast"},
                      std::vector<std::string>{"--virtual-cable=a", "--cable-baud=-5"},
                      std::vector<std::string>{"--cable-baud=9600"},
                      std::vector<std::string>{"--virtual-cable=a", "--port=/dev/ttyS1"},
                      std::vector<std::string>{"--virtual-cable=a", "--ignore-cts"}));

}  // namespace
