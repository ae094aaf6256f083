/*
 * Checks the arrival times LinePacer computes from a start time and a character count; the times
 * are passed in, so no test waits.
 */
#include "serial/line_pacer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

constexpr std::int64_t kSecond = 1'000'000'000;

TEST(LinePacerTest, ASecondOfBackToBackTrafficCarries5760CharactersAt57600Baud) {
  LinePacer line(57600);
  std::int64_t last = 0;
  // 720 packets of 8 characters at 173,611 ns each end at 999,999,360 ns, as every call queues
  // behind the last.
  for (int packet = 0; packet < 5760 / 8; ++packet) last = line.ArrivalOf(0, 8);
  EXPECT_LE(std::llabs(last - kSecond), kSecond / 20);  // within 5 %
  EXPECT_EQ(line.characterNanos(), 173'611);
}

TEST(LinePacerTest, AnIdleLineCarriesAPacketInItsOwnCharacterTimes) {
  LinePacer line(57600);
  EXPECT_EQ(line.ArrivalOf(kSecond, 1), kSecond + 173'611);
  EXPECT_EQ(line.ArrivalOf(2 * kSecond, 8), 2 * kSecond + 8 * 173'611);
}

TEST(LinePacerTest, AWriteWhileTheLineIsBusyLeavesAfterTheOneBefore) {
  LinePacer line(9600);
  const std::int64_t first = line.ArrivalOf(0, 8);
  EXPECT_EQ(line.ArrivalOf(first / 2, 1), first + line.characterNanos());
}

TEST(LinePacerTest, ANewRateTimesTheCharactersHandedOverAfterItBehindThoseBefore) {
  LinePacer line(9600);
  const std::int64_t first = line.ArrivalOf(0, 1);
  line.SetBaud(115200);
  // Ten bits at 115200 baud take about 86,805.6 ns, cut to whole nanoseconds.
  EXPECT_EQ(line.characterNanos(), 86'805);
  EXPECT_EQ(line.ArrivalOf(0, 2), first + 2 * 86'805);
}

TEST(LinePacerTest, RateZeroTakesNoLineTime) {
  LinePacer line(0);
  EXPECT_EQ(line.ArrivalOf(42, 1000), 42);
}

}  // namespace
