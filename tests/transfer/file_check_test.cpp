/*
 * Feeds byte sequences cut into different pieces through AddToCheck and compares length and CRC-32
 * with fixed values, so neither a split nor an empty piece may change the result.
 */
#include "transfer/file_check.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace {

FileCheck CheckOf(const std::vector<std::string_view>& pieces) {
  FileCheck check;
  for (const std::string_view piece : pieces) AddToCheck(check, piece);
  return check;
}

// The CRC-32 of zip: the known check value of "123456789", whichever pieces the bytes pass in.
TEST(FileCheck, CountsTheBytesAndTakesThemIntoTheCrcPieceByPiece) {
  // The last case gives its length of 2, since a string_view made from the literal alone would
  // stop at the leading zero byte.
  const struct {
    std::vector<std::string_view> pieces;
    FileCheck check;
  } cases[] = {
      {{}, {.length = 0, .crc32 = 0}},
      {{""}, {.length = 0, .crc32 = 0}},
      {{"123456789"}, {.length = 9, .crc32 = 0xCBF43926}},
      {{"123", "", "456789"}, {.length = 9, .crc32 = 0xCBF43926}},
      {{"1", "2", "3", "4", "5", "6", "7", "8", "9"}, {.length = 9, .crc32 = 0xCBF43926}},
      {{std::string_view("\0\xff", 2)}, {.length = 2, .crc32 = 0x6CDBFD72}},
  };
  for (const auto& c : cases) {
    const FileCheck check = CheckOf(c.pieces);
    EXPECT_EQ(check.length, c.check.length) << c.pieces.size();
    EXPECT_EQ(check.crc32, c.check.crc32) << std::hex << check.crc32;
  }
}

}  // namespace
