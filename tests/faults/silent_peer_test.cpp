// The program on a pseudo-terminal, shown on a private X server, against a peer that agrees on the
// fast mode and then writes nothing at all. With --ignore-cts the silence, counted from the switch,
// tells the program within the silence time that the peer has gone; without it the device's
// presence alone tells, and the program waits on.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "tests/faults/program_process.h"
#include "tests/faults/watched_folders.h"
#include "tests/faults/x_server.h"
#include "tests/serial/pty_pair.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kSilenceTime = std::chrono::seconds(5);
// The box's caption is the application's title; the main window has a caption of its own.
constexpr char kFindPeerGoneBox[] = "timeout 9 xdotool search --sync --onlyvisible --name '^SeriAktar$' >/dev/null";

struct SilentCase {
  const char* name;
  bool ignoreCts;
  bool peerOffers;  // else the program offers and the peer answers
};

void PrintTo(const SilentCase& tested, std::ostream* out) { *out << tested.name; }

class SilentPeer : public testing::TestWithParam<SilentCase> {};

TEST_P(SilentPeer, TheSilenceFromTheSwitchOnEndsTheRunOnlyOnAThreeWireCable) {
  const XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WatchedFolders folders;
  const PtyPair pty;
  std::vector<std::string> arguments{"--port", pty.slavePath()};
  if (GetParam().ignoreCts) arguments.emplace_back("--ignore-cts");
  ProgramProcess program(SERIAKTAR_PROGRAM, arguments, folders.work().string(), x.display());
  ASSERT_EQ(pty.Receive(1, 20'000), "A") << "no start token";
  if (GetParam().peerOffers) {
    pty.Send("ZO120159");
    ASSERT_TRUE(pty.Receive(8).starts_with("ZK120F06"));
  } else {
    pty.Send("A");
    ASSERT_EQ(pty.Receive(8), "ZO120FC6");
    pty.Send("ZK120199");
  }
  const auto switched = Clock::now();

  const bool boxShown = x.Run(kFindPeerGoneBox);
  const auto waited = Clock::now() - switched;
  EXPECT_TRUE(program.Running());
  if (!GetParam().ignoreCts) {
    EXPECT_FALSE(boxShown) << "the program took a silent peer for gone though its device is there";
    return;
  }
  ASSERT_TRUE(boxShown) << "no message box";
  EXPECT_GE(waited, kSilenceTime);
  EXPECT_LT(waited, kSilenceTime + std::chrono::seconds(3));
}

INSTANTIATE_TEST_SUITE_P(Cables, SilentPeer,
                         testing::Values(SilentCase{"ThreeWiresPeerAnswered", true, false},
                                         SilentCase{"ThreeWiresPeerOffered", true, true},
                                         SilentCase{"ModemLinesPeerAnswered", false, false}),
                         [](const testing::TestParamInfo<SilentCase>& tested) { return tested.param.name; });

}  // namespace
