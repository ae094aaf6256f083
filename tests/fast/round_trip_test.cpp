#include "fast/round_trip.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

using namespace std::chrono_literals;

constexpr Duration kTimerSlack = 20ms;
constexpr Duration kFloor = 50ms;

TEST(RoundTrip, StartsAtTheFloorAndThenFollowsTheMeasurements) {
  RoundTrip trip;
  EXPECT_EQ(trip.Timeout(kFloor).base, kTimerSlack + kFloor);
  trip.Measure(100ms);
  // The first measurement stands for the round trip, half of it for its variation.
  EXPECT_EQ(trip.Timeout(kFloor).base, kTimerSlack + 100ms + 4 * 50ms);
  for (int i = 0; i < 100; ++i) trip.Measure(100ms);
  EXPECT_LT(trip.Timeout(kFloor).base, kTimerSlack + 101ms);
  EXPECT_GT(trip.Timeout(kFloor).base, kTimerSlack + 99ms);
}

// A line that stalls now and then makes the round trips vary, and the time-out covers the variation.
TEST(RoundTrip, CoversTheVariationOfAStallingLine) {
  RoundTrip trip;
  for (int i = 0; i < 200; ++i) trip.Measure(i % 4 == 0 ? 400ms : 100ms);
  ASSERT_TRUE(trip.smoothed());
  EXPECT_GT(trip.Timeout(kFloor).base, kTimerSlack + 400ms);
  EXPECT_LT(trip.Timeout(kFloor).base, kTimerSlack + 1s);
}

// An acknowledgement that may answer either of two sendings tells only that the round trip was at
// most the time since the first: taken when that is longer than measured, without ending a back-off.
TEST(RoundTrip, AnAcknowledgementOfAFrameSentTwiceOnlyLengthensTheTimeOut) {
  RoundTrip trip;
  trip.Measure(10ms);
  trip.TimedOut();
  const Duration before = trip.Timeout(kFloor).base;
  trip.MeasureAtMost(5ms);
  EXPECT_EQ(trip.Timeout(kFloor).base, before);
  trip.MeasureAtMost(4s);
  EXPECT_GT(trip.Timeout(kFloor).base, kTimerSlack + 4s);
  EXPECT_EQ(trip.Timeout(kFloor).backoffs, 1);
}

TEST(RoundTrip, NeverTimesOutBeforeTheFloor) {
  RoundTrip trip;
  for (int i = 0; i < 50; ++i) trip.Measure(1ms);
  EXPECT_EQ(trip.Timeout(kFloor).base, kTimerSlack + kFloor);
  trip.Measure(-5ms);  // an acknowledgement the clock did not expect so soon
  EXPECT_EQ(trip.Timeout(kFloor).base, kTimerSlack + kFloor);
}

// Each time-out doubles the next until the next measurement; a frame that has timed out itself keeps
// its own doubling; both are bounded.
TEST(RoundTrip, BacksOffOnEachTimeOutBoundedAndUntilTheNextMeasurement) {
  RoundTrip trip;
  trip.Measure(100ms);
  const Duration base = trip.Timeout(kFloor).base;
  trip.TimedOut();
  trip.TimedOut();
  EXPECT_EQ(trip.Timeout(kFloor).For(0), 4 * base);
  EXPECT_EQ(trip.Timeout(kFloor).For(3), 8 * base);
  for (int i = 0; i < 20; ++i) trip.TimedOut();
  EXPECT_EQ(trip.Timeout(kFloor).For(0), 64 * base);
  trip.Measure(100ms);
  EXPECT_EQ(trip.Timeout(kFloor).For(0), trip.Timeout(kFloor).base);
  EXPECT_EQ(trip.Timeout(kFloor).For(2), 4 * trip.Timeout(kFloor).base);
  trip.Measure(1h);
  EXPECT_EQ(trip.Timeout(kFloor).For(6), 30s);
}

}  // namespace
