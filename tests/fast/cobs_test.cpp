#include "fast/cobs.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace {

using namespace std::string_literals;

struct CobsCase {
  const char* what;
  std::string data;
  std::string encoded;
};

void PrintTo(const CobsCase& c, std::ostream* out) { *out << c.what; }

class CobsKnown : public ::testing::TestWithParam<CobsCase> {};

TEST_P(CobsKnown, EncodesAndDecodes) {
  std::string encoded;
  CobsEncode(GetParam().data, encoded);
  EXPECT_EQ(encoded, GetParam().encoded);
  EXPECT_EQ(encoded.find('\0'), std::string::npos);
  EXPECT_LE(encoded.size(), CobsMaxEncodedSize(GetParam().data.size()));
  EXPECT_EQ(CobsDecode(encoded), GetParam().data);
}

const std::string k254(254, 'x');

INSTANTIATE_TEST_SUITE_P(
    Blocks, CobsKnown,
    ::testing::Values(CobsCase{"empty", "", "\x01"}, CobsCase{"one zero", "\0"s, "\x01\x01"s},
                      CobsCase{"three zeros", "\0\0\0"s, "\x01\x01\x01\x01"s},
                      CobsCase{"zero inside", "\x11\x22\0\x33"s, "\x03\x11\x22\x02\x33"s},
                      CobsCase{"zero at the end", "\x11\0"s, "\x02\x11\x01"s},
                      CobsCase{"253 bytes", std::string(253, 'x'), "\xFE"s + std::string(253, 'x')},
                      CobsCase{"254 bytes", k254, "\xFF"s + k254 + "\x01"},
                      CobsCase{"255 bytes", k254 + "y", "\xFF"s + k254 + "\x02y"},
                      CobsCase{"254 bytes and a zero", k254 + "\0"s, "\xFF"s + k254 + "\x01\x01"s},
                      CobsCase{"two full blocks", k254 + k254, "\xFF"s + k254 + "\xFF" + k254 + "\x01"}));

TEST(Cobs, DecodesTheShortFormOfAFullLastBlock) { EXPECT_EQ(CobsDecode("\xFF"s + k254), k254); }

TEST(Cobs, RefusesWhatNoEncoderWrites) {
  EXPECT_FALSE(CobsDecode("\x02\x11\0"s));   // a zero inside
  EXPECT_FALSE(CobsDecode("\x05\x11\x22"s));  // a block that runs past the end
  EXPECT_FALSE(CobsDecode("\x00"s));
}

}  // namespace
