// The built program, ended by a signal while a peer is joined on a virtual cable.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "serial/virtual_cable.h"
#include "tests/serial/link_pump.h"

namespace {

// Gives back the child's process id, which the caller must wait for. The offscreen platform lets
// the program run without a display.
pid_t StartProgram(const std::string& cableName) {
  const pid_t child = fork();
  if (child == 0) {
    execl(SERIAKTAR_PROGRAM, "seriaktar", "--virtual-cable", cableName.c_str(), "--", "-platform", "offscreen",
          static_cast<char*>(nullptr));
    // Reached only when execl fails. _exit leaves the copied test process without running its exit
    // handlers or flushing its buffers a second time.
    _exit(127);
  }
  return child;
}

class SignalEndTest : public ::testing::TestWithParam<int> {};

TEST_P(SignalEndTest, EndsInOrderWithoutABoxAndThePeerSeesItGo) {
  // Process id and signal number keep parallel runs and the other parameters off this cable.
  const std::string name = "sinyal-" + std::to_string(getpid()) + "-" + std::to_string(GetParam());
  VirtualCable peer({.name = name});
  NoticeLog log(peer);
  EXPECT_TRUE(peer.Open());
  const pid_t program = StartProgram(name);
  ASSERT_TRUE(PumpUntil({&peer}, [&] { return peer.CtsHigh(); }));
  ASSERT_TRUE(PumpUntil({&peer}, [&] { return !log.packets.empty(); }));  // its start token
  EXPECT_EQ(log.packets.front(), "A");

  kill(program, GetParam());
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
  // A handled signal ends in a normal exit: SIGTERM, 15, gives 143.
  EXPECT_EQ(WEXITSTATUS(status), 128 + GetParam());
  ASSERT_TRUE(PumpUntil({&peer}, [&] { return !peer.CtsHigh(); }));
}

INSTANTIATE_TEST_SUITE_P(Signals, SignalEndTest, ::testing::Values(SIGTERM, SIGINT, SIGHUP));

}  // namespace
