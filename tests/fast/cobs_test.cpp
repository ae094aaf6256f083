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

// Runs of non-zero bytes around the 254 of a full block, each followed by a zero and one more byte:
// the zero after a full block is an empty block of its own, never implied by the FF.
struct RunCase {
  std::size_t run;
  std::string encodedRun;  // what the run and the zero after it encode as
};

void PrintTo(const RunCase& c, std::ostream* out) { *out << "a run of " << c.run; }

// 01 02 ... FE 01 02 ...: never a zero.
std::string NonZeroRun(std::size_t length) {
  std::string run;
  for (std::size_t i = 0; i < length; ++i) run.push_back(static_cast<char>(1 + i % 254));
  return run;
}

class CobsRunThenZero : public ::testing::TestWithParam<RunCase> {};

TEST_P(CobsRunThenZero, KeepsTheZero) {
  const std::string data = NonZeroRun(GetParam().run) + "\0\x41"s;
  std::string encoded;
  CobsEncode(data, encoded);
  EXPECT_EQ(encoded, GetParam().encodedRun + "\x02\x41");
  EXPECT_EQ(CobsDecode(encoded), data);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, CobsRunThenZero,
    ::testing::Values(RunCase{253, "\xFE"s + NonZeroRun(253)}, RunCase{254, "\xFF"s + NonZeroRun(254) + "\x01"},
                      RunCase{255, "\xFF"s + NonZeroRun(254) + "\x02\x01"},
                      RunCase{508, "\xFF"s + NonZeroRun(254) + "\xFF" + NonZeroRun(254) + "\x01"}));

// The worked example of the protocol document, byte for byte.
TEST(Cobs, WorkedExampleOfA254ByteRun) {
  std::string expected = "\xFF"s;
  for (int byte = 0x01; byte <= 0xFE; ++byte) expected.push_back(static_cast<char>(byte));
  expected += "\x01\x02\x41"s;
  std::string encoded;
  CobsEncode(NonZeroRun(254) + "\0\x41"s, encoded);
  EXPECT_EQ(encoded.size(), 258u);
  EXPECT_EQ(encoded, expected);
  // Without the 01 the same bytes stand for the run and the last byte, the zero lost.
  EXPECT_EQ(CobsDecode("\xFF"s + NonZeroRun(254) + "\x02\x41"s), NonZeroRun(254) + "\x41");
}

TEST(Cobs, DecodesTheShortFormOfAFullLastBlock) { EXPECT_EQ(CobsDecode("\xFF"s + k254), k254); }

// The first bytes of an encoding broken further on, as of a whole one.
TEST(Cobs, DecodesThePrefixOfAnyEncoding) {
  EXPECT_EQ(CobsDecodePrefix("\x03\x11\x22\x09\x33"s, 3), "\x11\x22\0"s);
  EXPECT_EQ(CobsDecodePrefix("\x03\x11\x22\x09\x33"s, 5), "\x11\x22\0"s);
  EXPECT_EQ(CobsDecodePrefix("\x03\x11\x22\x02\x33"s, 2), "\x11\x22"s);
}

TEST(Cobs, RefusesWhatNoEncoderWrites) {
  EXPECT_FALSE(CobsDecode("\x02\x11\0"s));   // a zero inside
  EXPECT_FALSE(CobsDecode("\x05\x11\x22"s));  // a block that runs past the end
  EXPECT_FALSE(CobsDecode("\x00"s));
}

}  // namespace
