/*
 * Checks the zero-free encoding from both sides: the encoded form holds no zero, has a length that
 * follows from the data's length alone and decodes to the same data, while one damaged character
 * spoils one decoded byte.
 */
#include "fast/zero_free.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/fast/random_bytes.h"

namespace {

using namespace std::string_literals;

std::string EveryByteValue() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes.push_back(static_cast<char>(value));
  return bytes;
}

class ZeroFree : public ::testing::TestWithParam<std::string> {};

TEST_P(ZeroFree, HasNoZeroAFixedLengthAndDecodesBack) {
  std::string encoded;
  ZeroFreeEncode(GetParam(), encoded);
  EXPECT_EQ(encoded.find('\0'), std::string::npos);
  EXPECT_EQ(encoded.size(), ZeroFreeSize(GetParam().size()));
  EXPECT_EQ(ZeroFreeDecode(encoded), GetParam());
}

// The lengths lie around 254 and 255, with nothing but zeros, a single zero in front, or none at
// all: substr(1) leaves the 255 values from 1 to 255.
INSTANTIATE_TEST_SUITE_P(Data, ZeroFree,
                         ::testing::Values(""s, "\0"s, std::string(254, '\0'), std::string(255, '\0'), EveryByteValue(),
                                           EveryByteValue().substr(0, 254), EveryByteValue().substr(1), RandomBytes(1000, 1)));

// A damaged character changes no other, unless it leads a run, when the run's zeros go astray.
TEST(ZeroFree, ADamagedCharacterStaysWhereItIs) {
  const std::string data = RandomBytes(600, 2);
  std::string encoded;
  ZeroFreeEncode(data, encoded);
  // The fixed seed matters: with other data this character could lead a run, and more than one
  // byte might differ.
  encoded[300] = static_cast<char>(encoded[300] ^ 0x10);
  const std::string decoded = ZeroFreeDecode(encoded);
  ASSERT_EQ(decoded.size(), data.size());
  std::size_t differing = 0;
  for (std::size_t i = 0; i < data.size(); ++i) differing += decoded[i] != data[i] ? 1 : 0;
  EXPECT_EQ(differing, 1u);
}

}  // namespace
