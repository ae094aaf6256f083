// Two fast-mode engines over a simulated 57600 8N1 line (5,760 characters/s each way), in simulated
// time: 64 KiB files of random bytes one way and both ways at once, on a clean line, with one flipped
// bit in 10,000, in 1,000, in 333 and in 100 characters, with bursts of garbled characters, with
// characters lost or doubled, and with stalls that damage nothing (a pause of so
// many ms after a share of the characters), the longest of them against 0.9 of what that line
// carries; and the time a chat message takes while three files go each way. For each case, the
// share of the data frames' characters that were sent again. Each case runs with several seeds (the
// damage differs from run to run) and the worst run is held against the goal. The processor time of a
// run, simulated line included, over the simulated time and the two ends, bounds what one end's engine
// takes of a core at full speed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "tests/fast/simulated_pair.h"

namespace {

using namespace std::chrono_literals;

constexpr std::size_t kFileSize = 64 * 1024;
constexpr int kRuns = 10;
constexpr Duration kGiveUp = 150s;
// A pseudo-terminal's buffer and the line simulator's.
constexpr std::size_t kUncounted = 12 * 1024;

struct Case {
  const char* name;
  SimulatedLine::Damage damage;
  bool bothWays;
  double goal;  // file bytes/s, both directions counted together when both ways
};

double Seconds(Duration d) { return std::chrono::duration<double>(d).count(); }

struct Run {
  double rate = 0;  // file bytes/s, 0 when the files did not arrive whole
  std::uint64_t resent = 0;
  double resentShare = 0;  // of the characters of data frames
  double cpuShare = 0;  // of one core, per end
};

// What a line that stalls carries at 57600 baud: 0.9 of it is the goal.
double StalledGoal(double share, Duration stall) {
  return 0.9 / (1.0 / 5760 + share * Seconds(stall));
}

Run RunTransfer(const Case& c, std::uint64_t seed) {
  const std::clock_t cpuStart = std::clock();
  SimulatedPair pair({.settings = {}, .damage = c.damage, .seed = seed});
  const std::string toB = RandomBytes(kFileSize, seed * 2);
  const std::string toA = RandomBytes(kFileSize, seed * 2 + 1);
  pair.a.Upload(0, toB);
  if (c.bothWays) pair.b.Upload(0, toA);
  const bool done = pair.RunUntil(
      [&] {
        return ArrivedIntact(pair.b.received, 0, toB) && (!c.bothWays || ArrivedIntact(pair.a.received, 0, toA));
      },
      kGiveUp);
  const double cpuSeconds = static_cast<double>(std::clock() - cpuStart) / CLOCKS_PER_SEC;
  const FastCounters a = pair.a.session.counters();
  const FastCounters b = pair.b.session.counters();
  return Run{
      .rate = done ? static_cast<double>(c.bothWays ? 2 * kFileSize : kFileSize) / Seconds(pair.now()) : 0,
      .resent = a.framesResent + b.framesResent,
      .resentShare = static_cast<double>(a.dataCharactersResent + b.dataCharactersResent) /
                     static_cast<double>(std::max<std::uint64_t>(1, a.dataCharactersSent + b.dataCharactersSent)),
      .cpuShare = cpuSeconds / Seconds(pair.now()) / 2,
  };
}

bool ReportTransfers() {
  const std::vector<Case> cases = {
      {"clean line, one way", {}, false, 5550},
      {"clean line, both ways at once (sum)", {}, true, 11000},
      {"1 flipped bit in 10,000 characters, one way", {.flippedBitRate = 1e-4}, false, 5550},
      {"1 flipped bit in 1,000 characters, one way", {.flippedBitRate = 1e-3}, false, 5400},
      {"1 flipped bit in 333 characters, one way", {.flippedBitRate = 3e-3}, false, 0},
      {"1 flipped bit in 10,000, both ways (sum)", {.flippedBitRate = 1e-4}, true, 0},
      {"1 flipped bit in 1,000, both ways (sum)", {.flippedBitRate = 1e-3}, true, 0},
      {"1 flipped bit in 100, one way", {.flippedBitRate = 1e-2}, false, 4500},
      {"8 characters garbled after 0.1 % of them, one way", {.burstRate = 1e-3, .burstLength = 8}, false, 4500},
      {"1 character in 10,000 lost or doubled, one way", {.slipRate = 1e-4}, false, 5000},
      {"16 ms stall after 0.2 % of characters, one way", {.stallRate = 0.002, .stall = 16ms}, false, 0},
      {"16 ms stall after 0.2 % of characters, both ways", {.stallRate = 0.002, .stall = 16ms}, true, 0},
      {"as above, one way, 12 KiB the port does not count",
       {.stallRate = 0.002, .stall = 16ms, .uncounted = kUncounted}, false, 0},
      {"5 ms stall after 2 %, 12 KiB not counted", {.stallRate = 0.02, .stall = 5ms, .uncounted = kUncounted}, false,
       StalledGoal(0.02, 5ms)},
      {"50 ms stall after 0.2 %, 12 KiB not counted", {.stallRate = 0.002, .stall = 50ms, .uncounted = kUncounted},
       false, StalledGoal(0.002, 50ms)},
      {"16 ms stall after 2 %, 12 KiB not counted", {.stallRate = 0.02, .stall = 16ms, .uncounted = kUncounted}, false,
       StalledGoal(0.02, 16ms)},
      {"50 ms stall after 2 %, 12 KiB not counted", {.stallRate = 0.02, .stall = 50ms, .uncounted = kUncounted}, false,
       StalledGoal(0.02, 50ms)},
      {"100 ms stall after 1 %, 12 KiB not counted", {.stallRate = 0.01, .stall = 100ms, .uncounted = kUncounted},
       false, StalledGoal(0.01, 100ms)},
      {"50 ms stall after 2 %, both ways", {.stallRate = 0.02, .stall = 50ms, .uncounted = kUncounted}, true,
       2 * StalledGoal(0.02, 50ms)},
      {"1 flipped bit in 1,000, one way, 12 KiB not counted", {.flippedBitRate = 1e-3, .uncounted = kUncounted}, false, 3800},
  };
  bool allMet = true;
  std::printf("%-50s %8s %8s %8s %8s %7s %8s %7s\n", "case (64 KiB, 10 runs)", "worst", "median", "best", "goal", "resent",
              "resent %", "cpu %");
  for (const Case& c : cases) {
    std::vector<double> rates;
    std::uint64_t resent = 0;
    double resentShare = 0;
    double cpuShare = 0;
    for (int seed = 1; seed <= kRuns; ++seed) {
      const Run run = RunTransfer(c, static_cast<std::uint64_t>(seed));
      rates.push_back(run.rate);
      resent += run.resent;
      resentShare = std::max(resentShare, run.resentShare);
      cpuShare = std::max(cpuShare, run.cpuShare);
    }
    std::sort(rates.begin(), rates.end());
    const bool met = rates.front() >= c.goal;
    allMet = allMet && met;
    std::printf("%-50s %8.0f %8.0f %8.0f %8.0f %7.1f %8.2f %7.3f %s\n", c.name, rates.front(), rates[rates.size() / 2],
                rates.back(), c.goal, static_cast<double>(resent) / kRuns, 100 * resentShare, 100 * cpuShare,
                c.goal > 0 ? (met ? "met" : "MISSED") : "");
  }
  return allMet;
}

// The longest time a chat message took from SendMessage to the peer's log while three files went
// each way, over messages sent every 0.7 s.
Duration ChatDelay(SimulatedLine::Damage damage, std::uint64_t seed) {
  SimulatedPair pair({.settings = {}, .damage = damage, .seed = seed});
  for (int slot = 0; slot < kSlotCount; ++slot) {
    pair.a.Upload(slot, RandomBytes(kFileSize, seed + static_cast<std::uint64_t>(slot) + 1));
    pair.b.Upload(slot, RandomBytes(kFileSize, seed + 11 + static_cast<std::uint64_t>(slot)));
  }
  Duration worst{};
  for (int i = 0; i < 20; ++i) {
    pair.RunFor(700ms);
    const Instant sentAt = pair.now();
    const std::size_t before = pair.b.received.messages.size();
    pair.a.session.SendMessage("Merhaba, dosyalar geliyor mu? ğüşıöç");
    if (!pair.RunUntil([&] { return pair.b.received.messages.size() > before; }, 10s)) return kGiveUp;
    worst = std::max(worst, pair.b.received.messages.back().second - sentAt);
  }
  return worst;
}

bool ReportChat() {
  bool met = true;
  for (const double rate : {0.0, 1e-4, 1e-3}) {
    Duration worst{};
    for (int run = 1; run <= kRuns; ++run)
      worst = std::max(worst, ChatDelay({.flippedBitRate = rate}, static_cast<std::uint64_t>(run)));
    met = met && worst <= 500ms;
    std::printf("chat message while 3 files go each way, flipped bits %g: worst %.0f ms (goal 500 ms) %s\n", rate,
                Seconds(worst) * 1000, worst <= 500ms ? "met" : "MISSED");
  }
  return met;
}

}  // namespace

int main() {
  const bool transfers = ReportTransfers();
  const bool chat = ReportChat();
  return transfers && chat ? EXIT_SUCCESS : EXIT_FAILURE;
}
