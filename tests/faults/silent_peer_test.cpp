// The program on a pseudo-terminal, shown on a private X server, against a peer that agrees on the
// fast mode and then writes nothing at all. The silence, counted from the switch, tells the program
// within the silence time that the link is lost, whether or not the modem lines are watched (a frozen
// machine keeps its CTS up): it shows no box, leaves the fast mode and calls the peer with the start
// token once a second.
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
constexpr auto kCallEvery = std::chrono::seconds(1);
// The box's caption is the application's title; the main window has a caption of its own.
constexpr char kFindBox[] = "xdotool search --onlyvisible --name '^SeriAktar$' >/dev/null";

// What the program writes until its frames have stopped and it has called twice, or `until`.
std::string UntilTwoCalls(const PtyPair& pty, Clock::time_point until) {
  std::string written;
  while (Clock::now() < until) {
    written += pty.Receive(1, 2000);
    const std::size_t delimiter = written.rfind('\0');
    if (delimiter != std::string::npos && written.substr(delimiter + 1) == "AA") break;
  }
  return written;
}

struct SilentCase {
  const char* name;
  bool ignoreCts;
  bool peerOffers;  // else the program offers and the peer answers
};

void PrintTo(const SilentCase& tested, std::ostream* out) { *out << tested.name; }

class SilentPeer : public testing::TestWithParam<SilentCase> {};

TEST_P(SilentPeer, TheSilenceFromTheSwitchOnIsALostLinkThatIsWaitedFor) {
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
    ASSERT_TRUE(pty.Receive(8).starts_with("ZK220FE8"));
  } else {
    pty.Send("A");
    ASSERT_EQ(pty.Receive(8), "ZO220F28");
    pty.Send("ZK120199");
  }
  const auto switched = Clock::now();

  const std::string written = UntilTwoCalls(pty, switched + kSilenceTime + std::chrono::seconds(5));
  const auto waited = Clock::now() - switched;
  ASSERT_TRUE(written.ends_with("\0AA")) << "the program did not call its peer";
  EXPECT_GE(waited, kSilenceTime + kCallEvery);
  EXPECT_LT(waited, kSilenceTime + kCallEvery + std::chrono::seconds(3));
  EXPECT_TRUE(program.Running());
  EXPECT_FALSE(x.Run(kFindBox)) << "a box for a peer that may come back";
}

INSTANTIATE_TEST_SUITE_P(Cables, SilentPeer,
                         testing::Values(SilentCase{"ThreeWiresPeerAnswered", true, false},
                                         SilentCase{"ThreeWiresPeerOffered", true, true},
                                         SilentCase{"ModemLinesPeerAnswered", false, false}),
                         [](const testing::TestParamInfo<SilentCase>& tested) { return tested.param.name; });

}  // namespace
