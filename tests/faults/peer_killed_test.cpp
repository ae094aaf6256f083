// The peer killed with SIGKILL in the middle of a download: the receiving program, shown on a private
// X server, tells its user the peer has gone and ends when the box is answered; the partial file
// holds exactly the bytes that arrived.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "posix/unique_fd.h"
#include "tests/faults/cable_peer_line.h"
#include "tests/faults/file_sender.h"
#include "tests/faults/program_process.h"
#include "tests/faults/watched_folders.h"
#include "tests/faults/x_server.h"

namespace fs = std::filesystem;

namespace {

constexpr std::uint64_t kAnnounced = 30'000;
constexpr std::uint64_t kBeforeKill = 1'500;
constexpr char kFileName[] = "yarim.bin";
// The box's caption is the application's title; the main window has a caption of its own.
constexpr char kFindPeerGoneBox[] = "timeout 20 xdotool search --sync --onlyvisible --name '^SeriAktar$' >/dev/null";

// The peer, a process of its own: it joins the cable, says so, sends the file until `kBeforeKill`
// bytes have been answered, says so again and waits to be killed, at the latest when the test ends.
class Peer {
 public:
  Peer(const std::string& cable, int report) : pid_(fork()) {
    if (pid_ != 0) return;
    CablePeerLine line(cable, VirtualCable::kDefaultBaud);
    [[maybe_unused]] ssize_t said = write(report, "j", 1);
    if (line.AwaitProgram()) {
      SendFile(line, kFileName, kAnnounced, [](std::uint64_t sent) { return sent < kBeforeKill; });
      said = write(report, "k", 1);
    }
    pause();
    _exit(0);
  }
  ~Peer() { Kill(); }
  void Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
  }

 private:
  pid_t pid_;
};

bool AwaitWord(int from, char word) {
  pollfd readable{.fd = from, .events = POLLIN, .revents = 0};
  char got = 0;
  return poll(&readable, 1, 20'000) > 0 && read(from, &got, 1) == 1 && got == word;
}

bool EndsWithin(ProgramProcess& program, std::chrono::seconds limit) {
  const auto until = std::chrono::steady_clock::now() + limit;
  while (program.Running() && std::chrono::steady_clock::now() < until) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return !program.Running();
}

TEST(PeerKilledTest, TheReceiverShowsItsMessageEndsAndKeepsExactlyTheBytesReceived) {
  const XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  WatchedFolders folders;
  const std::string cable = "olum-" + std::to_string(getpid());
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  UniqueFd fromPeer(ends[0]), toParent(ends[1]);
  Peer peer(cable, toParent.get());
  ASSERT_TRUE(AwaitWord(fromPeer.get(), 'j'));
  ProgramProcess program(SERIAKTAR_PROGRAM, {"--virtual-cable", cable}, folders.work().string(), x.display());

  ASSERT_TRUE(AwaitWord(fromPeer.get(), 'k')) << "the download did not get going";
  peer.Kill();

  ASSERT_TRUE(x.Run(kFindPeerGoneBox)) << "no message box";
  EXPECT_TRUE(program.Running()) << "ended before its user answered the box";
  ASSERT_TRUE(x.Run("xdotool key Return"));
  ASSERT_TRUE(EndsWithin(program, std::chrono::seconds(10)));
  EXPECT_EQ(program.Wait().exitStatus, 0);

  const fs::path stored = folders.work() / kFileName;
  EXPECT_EQ(fs::file_size(stored), kBeforeKill);
  EXPECT_TRUE(HoldsSentBytes(stored, kBeforeKill)) << "the partial file is not the start of the file sent";
  EXPECT_EQ(folders.TakeChanges().outsideWork, "");
}

}  // namespace
