// The rates of the status bar: as the line carried the bytes, steady while the line is, never above
// what the line carries.
#include "fast/rate_meter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <ostream>

#include "tests/fast/simulated_pair.h"

namespace {

using namespace std::chrono_literals;

constexpr double kLine = 5760;  // characters per second of 57600 baud, 8N1

Duration LineTime(std::size_t bytes) {
  return std::chrono::duration_cast<Duration>(std::chrono::duration<double>(static_cast<double>(bytes) / kLine));
}

// Frames of `bytes` each, the first ending at `start`, one every `every`.
Instant Frames(RateMeter& meter, Instant start, int count, std::size_t bytes, Duration every) {
  Instant end = start;
  for (int n = 0; n < count; ++n) {
    end = start + n * every;
    meter.Add(end - LineTime(bytes), end, bytes);
  }
  return end;
}

TEST(RateMeter, FramesOfALineInUseGiveItsRateAtEveryMomentNotAFlipBetweenTwo) {
  RateMeter meter;
  // 2 KiB of file bytes every 0.36 s: 5,689 bytes/s, of which a span of 5 s holds 13 or 14 frames.
  Instant nextFrame = Instant{} + 360ms;
  double lowest = kLine, highest = 0;
  for (Instant now{}; now < Instant{} + 30s; now += 10ms) {
    if (now >= nextFrame) nextFrame = Frames(meter, nextFrame, 1, 2048, {}) + 360ms;
    if (now < Instant{} + 6s) continue;
    const double rate = meter.PerSecond(now, kLine);
    lowest = std::min(lowest, rate);
    highest = std::max(highest, rate);
  }
  EXPECT_NEAR(lowest, 2048 / 0.36, 5);
  EXPECT_NEAR(highest, 2048 / 0.36, 5);
}

TEST(RateMeter, AFreshTransferShowsItsOwnRateAndAQuietLineFallsToNothing) {
  RateMeter meter;
  const Instant last = Frames(meter, Instant{} + 100s, 5, 2048, 720ms);  // the line half used
  EXPECT_NEAR(meter.PerSecond(last + 100ms, kLine), 2048 * 5 / (4 * 0.72 + 2048 / kLine), 1);
  EXPECT_LT(meter.PerSecond(last + 3s, kLine), 2048 * 5 / 5.0 + 1);
  EXPECT_EQ(meter.PerSecond(last + RateMeter::kSpan + 2s, kLine), 0);
}

TEST(RateMeter, BatchesFasterThanTheLineAndOnesStillOnItCountNoMoreThanItCarries) {
  RateMeter meter;
  for (int n = 0; n < 10; ++n) meter.Add(Instant{} + 900ms, Instant{} + 1s, 8192);  // all in a tenth of a second
  EXPECT_EQ(meter.PerSecond(Instant{} + 2s, kLine), kLine);
  RateMeter ahead;
  ahead.Add(Instant{} + 9s, Instant{} + 10s, 5760);  // leaves the line a second from now
  EXPECT_EQ(ahead.PerSecond(Instant{} + 9s, kLine), 0);
  EXPECT_NEAR(ahead.PerSecond(Instant{} + 10s, kLine), kLine, 1);
}

// A frame put right after later ones arrived counts where the line carried it, within the gap left
// between its neighbours, however its own times overlap theirs.
TEST(RateMeter, AFramePutRightLaterCountsWhereTheLineCarriedIt) {
  RateMeter meter;
  meter.Add(Instant{}, Instant{} + 1s, 5760);
  meter.Add(Instant{} + 2s, Instant{} + 3s, 5760);
  meter.AddInPlace(Instant{} + 900ms, Instant{} + 2100ms, 5760);
  EXPECT_NEAR(meter.PerSecond(Instant{} + 3s, kLine), kLine, 1);
  meter.Add(Instant{} + 3s, Instant{} + 4s, 2880);
  EXPECT_NEAR(meter.PerSecond(Instant{} + 4s, kLine), (3 * 5760 + 2880) / 4.0, 1);
}

struct RateLine {
  const char* what;
  SimulatedLine::Damage damage;
  int lineCharactersPerSecond;  // what the line really carries
};

void PrintTo(const RateLine& line, std::ostream* out) { *out << line.what; }

class RatesOnTheLine : public ::testing::TestWithParam<RateLine> {};

// Read every tenth of a second, as often as no status bar does: both ends' figures stay below what
// the line carries (the cap at its rate never holds them back), and near it while the file fills
// the line.
TEST_P(RatesOnTheLine, NeverExceedWhatTheLineCarries) {
  SimulatedPair pair({.settings = {}, .damage = GetParam().damage, .seed = 9,
                      .lineCharactersPerSecond = GetParam().lineCharactersPerSecond});
  const double line = GetParam().lineCharactersPerSecond;
  const std::string bytes = RandomBytes(128 * 1024, 4);
  ASSERT_TRUE(pair.a.Upload(0, bytes));
  double slowest = line;
  for (int tenth = 0; !ArrivedIntact(pair.b.received, 0, bytes); ++tenth) {
    ASSERT_LT(tenth, 600) << GetParam().what;
    pair.RunFor(100ms);
    const double sent = pair.a.session.SendRate(pair.now());
    const double received = pair.b.session.ReceiveRate(pair.now());
    EXPECT_LT(sent, line) << GetParam().what << " at " << tenth;
    EXPECT_LT(received, line) << GetParam().what << " at " << tenth;
    if (tenth >= 30) slowest = std::min({slowest, sent, received});
  }
  EXPECT_GT(slowest, 0.8 * line) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Lines, RatesOnTheLine,
    ::testing::Values(RateLine{"clean 57600", {}, 5760},
                      RateLine{"one flipped bit in 10,000 characters", {.flippedBitRate = 1e-4}, 5760},
                      RateLine{"stalls of 16 ms after 0.2 % of the characters", {.stallRate = 0.002, .stall = 16ms}, 5760}));

}  // namespace
