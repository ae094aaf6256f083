#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <string>

#include "tests/fast/simulated_pair.h"

namespace {

using namespace std::chrono_literals;

// A line that pauses after a share of its characters, as a USB adapter's latency timer or a loaded
// machine makes it, and damages nothing: every frame sent again is sent for nothing.
struct Stalls {
  const char* what;
  double share;
  Duration stall;
};

void PrintTo(const Stalls& stalls, std::ostream* out) { *out << stalls.what; }

// What the line carries each second: every character takes its time, and one in 1/share is followed
// by a pause.
double CarriedPerSecond(const Stalls& stalls, int charactersPerSecond) {
  return 1 / (1.0 / charactersPerSecond + stalls.share * std::chrono::duration<double>(stalls.stall).count());
}

class StallingLine : public ::testing::TestWithParam<Stalls> {};

// 64 KiB within the time the line takes for them at 0.9 of what it carries, less than 1 % of the
// characters of data frames sent again. (With time-outs that did not follow the measured round trip,
// the three longest stalls missed the time, one of them sending 14 % of its frames again.)
TEST_P(StallingLine, CarriesNearlyWhatTheLineCarriesAndSendsLittleAgain) {
  const FastSettings settings;
  // 12 KiB beyond the port's count, as a pseudo-terminal's buffer and the line simulator's hold.
  SimulatedPair pair({.settings = settings,
                      .damage = {.stallRate = GetParam().share, .stall = GetParam().stall, .uncounted = 12 * 1024},
                      .seed = 11});
  const std::string bytes = RandomBytes(64 * 1024, 12);
  ASSERT_TRUE(pair.a.Upload(0, bytes));
  const double carried = CarriedPerSecond(GetParam(), settings.charactersPerSecond);
  const std::chrono::duration<double> within(static_cast<double>(bytes.size()) / (0.9 * carried));
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, bytes); },
                            std::chrono::duration_cast<Duration>(within)))
      << GetParam().what << ": " << pair.b.received.downloads[0].back().bytes.size() << " bytes arrived";
  const FastCounters counters = pair.a.session.counters();
  EXPECT_LE(counters.dataCharactersResent * 100, counters.dataCharactersSent) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Stalls, StallingLine,
    ::testing::Values(Stalls{"5 ms after 2 %", 0.02, 5ms}, Stalls{"50 ms after 0.2 %", 0.002, 50ms},
                      Stalls{"16 ms after 2 %", 0.02, 16ms}, Stalls{"50 ms after 2 %", 0.02, 50ms},
                      Stalls{"100 ms after 1 %", 0.01, 100ms}));

// One stall of 2 s while four frames of 2 KiB are on their way, the characters held where the port's
// count does not see them: only the oldest frame times out, a probe of a few characters goes in its
// place, and nothing is sent again.
TEST(StallingLine, OneLongStallSendsNothingAgain) {
  SimulatedPair pair({.settings = {}, .damage = {.uncounted = 64 * 1024}, .seed = 13});
  const std::string bytes = RandomBytes(64 * 1024, 14);
  ASSERT_TRUE(pair.a.Upload(0, bytes));
  pair.RunFor(3s);
  pair.lineToB().Pause(pair.now() + 100ms, 2s);
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, bytes); }, 30s));
  EXPECT_EQ(pair.a.session.counters().framesResent, 0u);
}

// The last frame of a file lost whole, nothing after it to show the gap: it times out, the probe's
// acknowledgement shows it lost, and it is sent again once.
TEST(StallingLine, ALostLastFrameIsFoundByAProbe) {
  SimulatedPair pair({});
  pair.lineToB().SetWriteFault([dropped = false](std::string bytes) mutable {
    if (dropped || bytes.size() < 1000) return std::vector<std::string>{std::move(bytes)};
    dropped = true;
    return std::vector<std::string>{};
  });
  const std::string bytes = RandomBytes(1500, 15);
  ASSERT_TRUE(pair.a.Upload(0, bytes));
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, bytes); }, 5s));
  EXPECT_EQ(pair.a.session.counters().framesResent, 1u);
}

}  // namespace
