// A peer that sends a minute of random bytes and malformed packets: the program keeps answering one
// packet for each packet it reads, creates nothing outside its working directory, and its memory
// stays flat.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <vector>

#include "exchange/packet.h"
#include "tests/faults/cable_peer_line.h"
#include "tests/faults/program_process.h"
#include "tests/faults/watched_folders.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kAttack = std::chrono::seconds(60);
constexpr auto kWarmUp = std::chrono::seconds(10);
// The log keeps every line and every text it is given, at some bytes of window memory per character,
// so packets that end a text or add a typing line come once in a thousand, and text chunks are short
// and one case in eight: about a megabyte of text in a minute. Everything else must leave no trace;
// over a million packets the limit leaves a few bytes a packet.
constexpr std::size_t kOneLogLineIn = 1000;
constexpr long kGrowthLimitKiB = 12 * 1024;
// AddressSanitizer holds freed memory back in its quarantine: resident memory says nothing there.
// GCC tells of it with a macro, clang with a feature.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kMemoryTells = false;
#elif defined(__has_feature)
constexpr bool kMemoryTells = !__has_feature(address_sanitizer);
#else
constexpr bool kMemoryTells = true;
#endif

// Packets of the protocol's kinds, each broken in one of the ways a faulty peer could break it.
class Attacker {
 public:
  explicit Attacker(unsigned seed) : random_(seed) {}

  std::string Next() {
    if (Pick(kOneLogLineIn) == 0) return Pick({"1", "4", "41", "44", "4A"});
    switch (Pick(8)) {
      case 0: return NoLogLine(RandomBytes(1 + Pick(16)));
      case 1: return std::string(1, PacketKind::Data1 + static_cast<char>(Pick(3))) + RandomBytes(Pick(9));
      case 2: return "5" + RandomBytes(Pick(3));
      case 3: return "9" + RandomBytes(Pick(9));
      case 4:
        if (Pick(2) == 0) return "3" + Pick({"../", "/", "..", ".", "/etc/", "a/../../b", "\\\\x\\", ""});
        return std::string(1, "023"[Pick(3)]) + RandomBytes(Pick(4));
      case 5: return std::string(1 + Pick(7), "A5"[Pick(2)]);  // kinds doubled in one read
      case 6: return EncodeSizeHeader(Pick(1u << 30)) + RandomBytes(Pick(3));
      default: return std::string(1, static_cast<char>("abBZ\x00\xFF"[Pick(6)])) + RandomBytes(Pick(7));
    }
  }

 private:
  std::size_t Pick(std::size_t count) { return std::uniform_int_distribution<std::size_t>(0, count - 1)(random_); }
  std::string Pick(std::initializer_list<const char*> choices) { return *(choices.begin() + Pick(choices.size())); }
  static std::string NoLogLine(std::string packet) {
    if (packet[0] == PacketKind::TypingNotice || packet[0] == PacketKind::TextEnd) packet[0] = PacketKind::Idle;
    return packet;
  }
  std::string RandomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    for (char& byte : bytes) byte = static_cast<char>(Pick(256));
    return bytes;
  }
  std::mt19937 random_;
};

TEST(RandomInputTest, AMinuteOfGarbageIsAnsweredPacketForPacketAndChangesNothingOutside) {
  WatchedFolders folders;
  const std::string cable = "cop-" + std::to_string(getpid());
  CablePeerLine line(cable, 0);
  ProgramProcess program(SERIAKTAR_PROGRAM, {"--virtual-cable", cable, "--cable-baud", "0"}, folders.work().string());
  ASSERT_TRUE(line.AwaitProgram());

  Attacker attacker(20261222);
  std::uint64_t sent = 0;
  int offers = 0;
  long residentAfterWarmUp = 0;
  const auto start = Clock::now();
  for (auto now = start; now - start < kAttack; now = Clock::now()) {
    line.Send(attacker.Next());
    ++sent;
    // Nothing of its own is due, so its one answer is the idle packet, alone in the read; once, in
    // the place of an idle packet, it is the offer of the fast mode, which this peer ignores.
    const std::string answer = line.Answer();
    if (answer.starts_with("ZO") && answer.size() == 8 && ++offers == 1) continue;
    ASSERT_EQ(answer, "A") << "answer to packet " << sent;
    if (residentAfterWarmUp == 0 && now - start > kWarmUp) residentAfterWarmUp = program.ResidentKiB();
  }
  EXPECT_EQ(line.Drain(300), "") << "answered more than once";
  EXPECT_EQ(offers, 1);
  const long residentAtEnd = program.ResidentKiB();
  if (kMemoryTells) {
    EXPECT_LT(residentAtEnd - residentAfterWarmUp, kGrowthLimitKiB)
        << sent << " packets; " << residentAfterWarmUp << " KiB after the warm-up, " << residentAtEnd << " at the end";
  }
  EXPECT_TRUE(program.Running());
  EXPECT_EQ(folders.TakeChanges().outsideWork, "");
  std::printf("%llu packets; resident %ld KiB after the warm-up, %ld KiB at the end\n",
              static_cast<unsigned long long>(sent), residentAfterWarmUp, residentAtEnd);
}

}  // namespace
