// The receiving program killed with SIGKILL in the middle of a download: its file holds every byte it
// had answered half a second before, and nothing but the bytes sent.
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <utility>
#include <vector>

#include "tests/faults/cable_peer_line.h"
#include "tests/faults/file_sender.h"
#include "tests/faults/program_process.h"
#include "tests/faults/watched_folders.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::uint64_t kAnnounced = 1'000'000;
constexpr auto kSendFor = std::chrono::milliseconds(2500);
constexpr auto kKeptWithin = std::chrono::milliseconds(500);

TEST(ReceiverKilledTest, KeepsEveryByteItAnsweredUpToHalfASecondBefore) {
  WatchedFolders folders;
  const std::string cable = "kesik-" + std::to_string(getpid());
  CablePeerLine line(cable, VirtualCable::kDefaultBaud);
  ProgramProcess program(SERIAKTAR_PROGRAM, {"--virtual-cable", cable}, folders.work().string());
  ASSERT_TRUE(line.AwaitProgram());

  std::vector<std::pair<Clock::time_point, std::uint64_t>> answered;  // when, bytes answered by then
  const auto start = Clock::now();
  SendFile(line, "kesik.bin", kAnnounced, [&](std::uint64_t sent) {
    answered.emplace_back(Clock::now(), sent);
    return Clock::now() - start < kSendFor;
  });
  ::kill(program.pid(), SIGKILL);
  const auto killed = Clock::now();
  EXPECT_EQ(program.Wait().signal, SIGKILL);

  std::uint64_t mustHave = 0;
  for (const auto& [when, sent] : answered) {
    if (when <= killed - kKeptWithin) mustHave = sent;
  }
  const fs::path stored = folders.work() / "kesik.bin";
  const std::uint64_t kept = fs::file_size(stored);
  EXPECT_GE(kept, mustHave) << "answered " << answered.back().second << " bytes in all";
  EXPECT_GT(mustHave, 0u);
  EXPECT_TRUE(HoldsSentBytes(stored, kept)) << "the file is not the start of the file sent";
}

}  // namespace
