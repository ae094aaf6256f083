// The built program on a private X server, its port chooser answered with xdotool as a user would:
// a port that does not open brings the chooser, a pseudo-terminal typed there is opened and
// remembered, and the next start with --choose-port offers it first.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "posix/unique_fd.h"
#include "tests/faults/program_process.h"
#include "tests/faults/x_server.h"
#include "tests/support/temporary_folder.h"

namespace fs = std::filesystem;

namespace {

constexpr char kChooser[] = "Seri Port Seçimi";
constexpr char kMainWindow[] = "Seri Port Üzerinden Yazı ve Dosya Aktarımı";

// A pseudo-terminal the program can open as its port; it stays open while this lives.
class PseudoTerminal {
 public:
  PseudoTerminal() : master_(posix_openpt(O_RDWR | O_NOCTTY)) {
    const int master = master_.get();
    if (master >= 0 && grantpt(master) == 0 && unlockpt(master) == 0) path_ = ptsname(master);
  }
  const std::string& path() const { return path_; }

 private:
  UniqueFd master_;
  std::string path_;
};

class ChooserProgramTest : public testing::Test {
 protected:
  ChooserProgramTest() { setenv("XDG_CONFIG_HOME", config_.path().c_str(), 1); }
  ~ChooserProgramTest() override { unsetenv("XDG_CONFIG_HOME"); }

  ProgramProcess Start(const std::vector<std::string>& arguments) {
    return ProgramProcess(SERIAKTAR_PROGRAM, arguments, work_.path().string(), x_.display());
  }
  bool Shows(const char* title) const {
    return x_.Run(std::string("timeout 20 xdotool search --sync --onlyvisible --name '^") + title + "$' >/dev/null");
  }
  bool Keys(const std::string& keys) const { return x_.Run("xdotool " + keys); }
  std::string Settings() const {
    std::ifstream file(config_.path() / "seriaktar" / "seriaktar.conf");
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
  }
  // The file is written once the chosen port has opened, as the main window shows.
  bool SettingsHold(const std::string& line) const {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Settings().find(line) == std::string::npos && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return Settings().find(line) != std::string::npos;
  }
  static ProgramProcess::Ending EndWithin(ProgramProcess& program, std::chrono::seconds limit) {
    const auto until = std::chrono::steady_clock::now() + limit;
    while (program.Running() && std::chrono::steady_clock::now() < until) {
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return program.Running() ? ProgramProcess::Ending{} : program.Wait();
  }

  XServer x_;
  TemporaryFolder config_{"seriaktar-config"};
  TemporaryFolder work_{"seriaktar-work"};
};

TEST_F(ChooserProgramTest, APortThatDoesNotOpenBringsTheChooserWhereATypedPseudoTerminalIsOpenedAndOfferedNextTime) {
  ASSERT_FALSE(x_.display().empty()) << "Xvfb did not start";
  const PseudoTerminal terminal;
  ASSERT_FALSE(terminal.path().empty());
  {
    ProgramProcess program = Start({"--port", "/dev/ttySeriAktarYok", "--baud", "115200"});
    ASSERT_TRUE(Shows(kChooser)) << "no chooser after the port failed";
    ASSERT_TRUE(Keys("key ctrl+a BackSpace"));
    ASSERT_TRUE(Keys("type --delay 5 '" + terminal.path() + "'"));
    ASSERT_TRUE(Keys("key Return"));
    ASSERT_TRUE(Shows(kMainWindow));
    EXPECT_TRUE(SettingsHold("device=" + terminal.path()));
    EXPECT_TRUE(SettingsHold("baud=115200"));  // the command line's rate, kept in the chooser
    EXPECT_TRUE(program.Running());
  }
  ProgramProcess again = Start({"--choose-port"});
  ASSERT_TRUE(Shows(kChooser));
  ASSERT_TRUE(Keys("key Return"));  // the offer, as remembered
  EXPECT_TRUE(Shows(kMainWindow));
  // The chooser was the last window to close, and the program goes on all the same.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  EXPECT_TRUE(again.Running());
}

TEST_F(ChooserProgramTest, CancellingTheChooserEndsTheProgramWithTheStatusOfWhyItWasShown) {
  ASSERT_FALSE(x_.display().empty()) << "Xvfb did not start";
  struct Case {
    std::vector<std::string> arguments;
    int exitStatus;
  };
  const Case cases[] = {{{"--choose-port"}, 0}, {{"--port", "/dev/ttySeriAktarYok"}, 1}};
  for (const Case& c : cases) {
    ProgramProcess program = Start(c.arguments);
    ASSERT_TRUE(Shows(kChooser)) << c.arguments.back();
    ASSERT_TRUE(Keys("key Escape"));
    EXPECT_EQ(EndWithin(program, std::chrono::seconds(10)).exitStatus, c.exitStatus) << c.arguments.back();
  }
  EXPECT_EQ(Settings(), "");  // nothing was chosen, so nothing is remembered
}

}  // namespace
