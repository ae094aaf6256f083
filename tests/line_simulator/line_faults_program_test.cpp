// The built simulator's faults on devices opened as programs open them: a cut cable, a device that
// vanishes and comes again, an end whose program leaves and comes again.
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "tests/faults/simulator_process.h"
#include "tests/line_simulator/simulated_devices.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

// The simulator on an unpaced line with its control FIFO "control" beside the links.
class LineFaultsTest : public testing::Test {
 protected:
  explicit LineFaultsTest(const std::string& options = "")
      : simulator_(LINE_SIMULATOR_PROGRAM, "--baud 0 --control control --alias-b alias-b " + options) {}

  void SetUp() override {
    ASSERT_TRUE(simulator_.AwaitReady()) << simulator_.Errors();
    a_ = OpenDevice(simulator_.Link('a'));
    b_ = OpenDevice(simulator_.Link('b'));
    ASSERT_TRUE(a_.valid() && b_.valid());
    ASSERT_TRUE(AwaitTheLine(a_, b_));
  }

  fs::path Beside(const std::string& name) const { return simulator_.Link('a').parent_path() / name; }

  void Control(const std::string& command) const { std::ofstream(Beside("control")) << command << '\n'; }

  // Waits until the simulator has told `what` on stderr.
  bool AwaitTold(const std::string& what) const {
    for (const auto until = Clock::now() + 5s; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
      if (simulator_.Errors().find("line_simulator: " + what) != std::string::npos) return true;
    }
    return false;
  }

  SimulatorProcess simulator_;
  UniqueFd a_;
  UniqueFd b_;
};

TEST_F(LineFaultsTest, ACutLosesWhatIsWrittenUntilTheCableIsJoined) {
  Control("cut");
  ASSERT_TRUE(AwaitTold("cut after")) << simulator_.Errors();
  Write(a_, "lost");
  Write(b_, "gone");
  EXPECT_EQ(Read(b_, 4, 300ms).bytes, "");
  EXPECT_EQ(Read(a_, 4, 300ms).bytes, "");
  Control("join");
  ASSERT_TRUE(AwaitTold("joined after")) << simulator_.Errors();
  Write(a_, "kept");
  EXPECT_EQ(Read(b_, 4, 2s).bytes, "kept");

  EXPECT_EQ(simulator_.Terminate(), 0);
  EXPECT_EQ(Count(simulator_.Errors(), "a->b", "cut"), 4) << simulator_.Errors();
  EXPECT_EQ(Count(simulator_.Errors(), "b->a", "cut"), 4) << simulator_.Errors();
}

TEST_F(LineFaultsTest, AVanishedDeviceHangsUpItsProgramAndComesBackUnderItsLinks) {
  const fs::path link = simulator_.Link('b');
  const fs::path alias = Beside("alias-b");
  EXPECT_EQ(fs::read_symlink(alias), fs::read_symlink(link));
  Control("vanish b 1000");
  pollfd watched{.fd = b_.get(), .events = POLLIN, .revents = 0};
  ASSERT_EQ(poll(&watched, 1, 5000), 1);
  EXPECT_NE(watched.revents & POLLHUP, 0);
  // Hung up as the kernel hangs up an unplugged adapter's terminal: reads end, writes fail.
  char byte = 0;
  EXPECT_EQ(read(b_.get(), &byte, 1), 0);
  EXPECT_EQ(write(b_.get(), "x", 1), -1);
  EXPECT_EQ(errno, EIO);
  EXPECT_FALSE(fs::exists(fs::symlink_status(link)));
  EXPECT_FALSE(fs::exists(fs::symlink_status(alias)));

  ASSERT_TRUE(AwaitTold("end b is back")) << simulator_.Errors();
  EXPECT_EQ(fs::read_symlink(alias), fs::read_symlink(link));
  const UniqueFd again = OpenDevice(alias);
  ASSERT_TRUE(again.valid());
  ASSERT_TRUE(AwaitTheLine(a_, again));
  Write(again, "back");
  EXPECT_EQ(Read(a_, 4, 2s).bytes, "back");
}

class ReopenedEndTest : public LineFaultsTest {
 protected:
  ReopenedEndTest() : LineFaultsTest("--reopen") {}
};

// As on a cable, a program that ends leaves the other end as it was; what is sent meanwhile reaches
// nobody, also not the next program.
TEST_F(ReopenedEndTest, AClosedEndWaitsForTheNextProgramWhichGetsNothingOld) {
  b_.Reset();
  std::this_thread::sleep_for(100ms);  // the simulator looks at a closed end every few milliseconds
  Write(a_, "nobody");
  pollfd watched{.fd = a_.get(), .events = POLLIN, .revents = 0};
  EXPECT_EQ(poll(&watched, 1, 300), 0) << "the other end was hung up";
  const UniqueFd next = OpenDevice(simulator_.Link('b'));
  ASSERT_TRUE(next.valid());
  EXPECT_EQ(Read(next, 6, 300ms).bytes, "");
  ASSERT_TRUE(AwaitTheLine(a_, next));
  Write(a_, "again");
  EXPECT_EQ(Read(next, 5, 2s).bytes, "again");
  EXPECT_EQ(simulator_.Terminate(), 0);
  EXPECT_GE(Count(simulator_.Errors(), "a->b", "cut"), 6) << simulator_.Errors();
}

}  // namespace
