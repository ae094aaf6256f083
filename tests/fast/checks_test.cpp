/*
 * Pins Crc32, whole and continued over pieces, and HeaderCheck, here its low 16 bits.
 */
#include "fast/checks.h"

#include <gtest/gtest.h>

namespace {

TEST(Crc32, KnownValuesAndPieces) {
  EXPECT_EQ(Crc32(""), 0u);
  EXPECT_EQ(Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(Crc32("6789", Crc32("12345")), 0xCBF43926u);
  EXPECT_EQ(HeaderCheck("123456789"), 0x3926u);
}

}  // namespace
