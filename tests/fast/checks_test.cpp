#include "fast/checks.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fast/byte_order.h"

namespace {

TEST(Crc32, KnownValuesAndPieces) {
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("6789", Crc32("12345")), 0xCBF43926u);
  EXPECT_EQ(HeaderCheck("123456789"), 0x3926u);
}

std::string CheckedFrame(std::size_t size, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string frame(size, '\0');
  for (char& c : frame) c = static_cast<char>(random() & 0xFF);
  AppendBigEndian(frame, Crc32(frame), 4);
  return frame;
}

TEST(RepairOneBit, PutsRightEveryOneBitErrorOfALongestFrame) {
  const std::string good = CheckedFrame(4096 + 8, 1);
  for (std::size_t bit = 0; bit < 8 * good.size(); ++bit) {
    std::string damaged = good;
    damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
    ASSERT_TRUE(RepairOneBit(damaged)) << bit;
    // A flip in the stored CRC leaves the CRC wrong but the data right.
    ASSERT_EQ(damaged.substr(0, good.size() - 4), good.substr(0, good.size() - 4)) << bit;
  }
}

TEST(RepairOneBit, NeverTakesTwoFlippedBitsForOne) {
  const std::string good = CheckedFrame(1100, 2);
  std::mt19937_64 random(3);
  std::uniform_int_distribution<std::size_t> anyBit(0, 8 * good.size() - 1);
  for (int trial = 0; trial < 3000; ++trial) {
    const std::size_t first = anyBit(random);
    std::size_t second = anyBit(random);
    if (second == first) continue;
    std::string damaged = good;
    for (const std::size_t bit : {first, second}) damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
    const std::string before = damaged;
    EXPECT_FALSE(RepairOneBit(damaged)) << first << " " << second;
    EXPECT_EQ(damaged, before);
  }
}

TEST(RepairOneBit, TooShortToHoldACrc) {
  std::string frame = "abcd";
  EXPECT_FALSE(RepairOneBit(frame));
}

}  // namespace
