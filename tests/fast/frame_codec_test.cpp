#include "fast/frame_codec.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "fast/cobs.h"
#include "tests/fast/hex_bytes.h"

namespace {

using Status = DecodedFrame::Status;
using namespace std::string_literals;

std::string Encoded(const FrameHeader& header, std::string_view payload) {
  std::string out;
  EncodeFrame(header, payload, out);
  return out;
}

// The stuffed bytes without the delimiter, as the reader hands them over.
std::string Stuffed(const FrameHeader& header, std::string_view payload) {
  std::string out = Encoded(header, payload);
  out.pop_back();
  return out;
}

std::string Unstuffed(const FrameHeader& header, std::string_view payload) {
  return *CobsDecode(Stuffed(header, payload));
}

std::string Restuffed(const std::string& frame) {
  std::string out;
  CobsEncode(frame, out);
  return out;
}

const FrameHeader kData{.hasData = true, .channel = Channel{1}, .seq = 7, .ack = 3, .received = 0x0005};

struct RoundTrip {
  FrameHeader header;
  std::string payload;
};

class FrameRoundTrip : public ::testing::TestWithParam<RoundTrip> {};

TEST_P(FrameRoundTrip, DecodesToWhatWasEncoded) {
  const std::string encoded = Encoded(GetParam().header, GetParam().payload);
  EXPECT_EQ(encoded.back(), kFrameDelimiter);
  EXPECT_EQ(encoded.find(kFrameDelimiter), encoded.size() - 1);
  EXPECT_LE(encoded.size(), EncodedFrameSize(GetParam().payload.size()));
  const DecodedFrame decoded = DecodeFrame(Stuffed(GetParam().header, GetParam().payload), kMaxFramePayload);
  ASSERT_EQ(decoded.status, Status::Good);
  EXPECT_EQ(decoded.header, GetParam().header);
  EXPECT_EQ(decoded.payload, GetParam().payload);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, FrameRoundTrip,
    ::testing::Values(RoundTrip{{.ack = 0}, ""}, RoundTrip{{.hasNak = true, .ack = 255, .received = 0xFFFF, .nak = 254}, ""},
                      RoundTrip{kData, "x"}, RoundTrip{{.hasData = true, .seq = 255, .ack = 0}, "\0\0\0"s},
                      RoundTrip{kData, std::string(kMaxFramePayload, '\0')},
                      RoundTrip{kData, std::string(kMaxFramePayload, '\xFF')}));

// The worked examples of the protocol document.
TEST(FrameCodec, WorkedExamples) {
  EXPECT_EQ(Hex(Encoded({.ack = 5}, "")), "01 01 02 05 01 01 03 51 91 00");
  // "Hi" at the start of the chat stream.
  EXPECT_EQ(Hex(Encoded({.hasData = true, .channel = Channel{0}, .seq = 2, .ack = 5}, "\x00\x00\x00\x00\x03\x00\x02Hi"s)),
            "04 01 02 05 01 01 03 d1 54 01 01 01 02 03 08 02 48 69 cc aa 02 10 00");
  // The close of slot 1 at offset 0x1234 of the transfer stream.
  const std::string close = "\x00\x00\x12\x34\x31\x00\x0C\x00\x00\x00\x00\x00\x00\x00\x03\x12\x34\x56\x78"s;
  EXPECT_EQ(Hex(Encoded({.hasData = true, .channel = Channel{1}, .hasNak = true, .seq = 9, .ack = 3, .received = 0x0005, .nak = 1}, close)),
            "04 07 09 03 05 05 01 98 57 01 04 12 34 31 02 0c 01 01 01 01 01 01 0a 03 12 34 56 78 8e e1 45 1b 00");
  // At the start of the chat stream: the file the peer sent in slot 1 is stored.
  EXPECT_EQ(Hex(Encoded({.hasData = true, .channel = Channel{0}, .seq = 0, .ack = 0}, "\x00\x00\x00\x00\x41\x00\x01\x00"s)),
            "02 01 01 01 01 01 03 72 06 01 01 01 02 41 02 01 05 f9 c6 f8 f2 00");
  // A farewell at offset 0x2A of the chat stream.
  EXPECT_EQ(Hex(Encoded({.hasData = true, .channel = Channel{0}, .seq = 3, .ack = 7}, "\x00\x00\x00\x2A\x0F\x00\x00"s)),
            "04 01 03 07 01 01 03 30 6f 01 01 03 2a 0f 01 05 8c 13 81 2e 00");
  // The opening's acknowledgement frame, and a report of no damage, as the opening report repeats it.
  EXPECT_EQ(Hex(Encoded({.ack = 0}, "")), "01 01 01 01 01 01 03 a1 a3 00");
  std::string report;
  EncodeDamageReport(0, report);
  EXPECT_EQ(Hex(report), "02 08 01 01 05 e4 f0 f7 f3 00");
}

// The worked example of a repair: "Hi" above, held with two characters damaged, put right by 4
// parity symbols sent afterwards.
TEST(FrameCodec, WorkedExampleOfARepair) {
  const std::string stuffed = StuffedFrame({.hasData = true, .channel = Channel{0}, .seq = 2, .ack = 5}, "\x00\x00\x00\x00\x03\x00\x02Hi"s);
  std::string repair;
  EncodeRepair(2, stuffed, 4, 0, repair);
  EXPECT_EQ(Hex(repair), "04 10 02 04 0a 16 fc 15 c7 9c b8 5c 41 f1 00");
  const DecodedFrame decoded = DecodeLineFrame(std::string_view(repair).substr(0, repair.size() - 1), kMaxFramePayload);
  ASSERT_EQ(decoded.status, Status::Repair);
  std::string held = stuffed;
  held.replace(16, 2, "II");
  EXPECT_EQ(ApplyRepair(held, decoded.repair), stuffed);
  // Three damaged characters are beyond it.
  held.replace(15, 1, "\x01");
  EXPECT_EQ(ApplyRepair(held, decoded.repair), std::nullopt);
  // A character lost, the 05, or doubled is found, even with one damaged besides; two lost are not.
  std::string slipped = stuffed;
  slipped.erase(3, 1);
  EXPECT_EQ(ApplyRepair(slipped, decoded.repair), stuffed);
  slipped[12] = 'x';
  EXPECT_EQ(ApplyRepair(slipped, decoded.repair), stuffed);
  slipped = stuffed;
  slipped.insert(17, 1, slipped[17]);
  EXPECT_EQ(ApplyRepair(slipped, decoded.repair), stuffed);
  EXPECT_EQ(ApplyRepair(stuffed.substr(2), decoded.repair), std::nullopt);
  // A repair damaged on its way is no repair.
  repair[6] = '\x17';
  EXPECT_NE(DecodeLineFrame(std::string_view(repair).substr(0, repair.size() - 1), kMaxFramePayload).status, Status::Repair);
}

// The CRC-32 only checks: a frame with one flipped bit anywhere is never good, and one whose header
// still checks is damaged, so it can be asked for again.
TEST(FrameCodec, OneFlippedBitAnywhereIsNeverTakenAsGood) {
  const std::string frame = Unstuffed(kData, "\x01\x21\x00\x05hello"s);
  for (std::size_t bit = 0; bit < 8 * frame.size(); ++bit) {
    std::string damaged = frame;
    damaged[bit / 8] = static_cast<char>(damaged[bit / 8] ^ (1 << (bit % 8)));
    const DecodedFrame decoded = DecodeFrame(Restuffed(damaged), kMaxFramePayload);
    const bool inHeader = bit < 8 * kHeaderSize;
    ASSERT_EQ(decoded.status, inHeader ? Status::Unreadable : Status::Damaged) << bit;
    ASSERT_TRUE(decoded.payload.empty()) << bit;
  }
}

TEST(FrameCodec, AHeaderThatChecksWithAPayloadThatDoesNotCanBeAskedForAgain) {
  std::string frame = Unstuffed(kData, "some payload");
  frame[10] = static_cast<char>(frame[10] ^ 0x01);
  frame[12] = static_cast<char>(frame[12] ^ 0x10);
  const DecodedFrame decoded = DecodeFrame(Restuffed(frame), kMaxFramePayload);
  EXPECT_EQ(decoded.status, Status::Damaged);
  EXPECT_EQ(decoded.header.seq, 7);
  EXPECT_TRUE(decoded.payload.empty());
}

// A damage report reads back to its share, to 2^-24; damaged, it is unreadable, as it is to an end
// without correction.
TEST(FrameCodec, DamageReports) {
  for (const double share : {0.0, 1e-6, 1e-3, 0.5, 1.0}) {
    std::string report;
    EncodeDamageReport(share, report);
    const DecodedFrame decoded = DecodeFrame(report.substr(0, report.size() - 1), kMaxFramePayload);
    ASSERT_EQ(decoded.status, Status::Report) << share;
    EXPECT_NEAR(decoded.reportedDamage, share, 1.0 / (1 << 24)) << share;
    std::string frame = *CobsDecode(report.substr(0, report.size() - 1));
    frame[2] = static_cast<char>(frame[2] ^ 0x04);
    EXPECT_EQ(DecodeFrame(Restuffed(frame), kMaxFramePayload).status, Status::Unreadable) << share;
  }
}

struct BadFrame {
  const char* what;
  std::string stuffed;
  Status status;
};

void PrintTo(const BadFrame& frame, std::ostream* out) { *out << frame.what; }

class FrameRefused : public ::testing::TestWithParam<BadFrame> {};

TEST_P(FrameRefused, IsNotTakenAsGood) {
  const DecodedFrame decoded = DecodeFrame(GetParam().stuffed, 16);
  EXPECT_EQ(decoded.status, GetParam().status) << GetParam().what;
  EXPECT_TRUE(decoded.payload.empty());
}

std::string TwoFlipsInHeader() {
  std::string frame = Unstuffed(kData, "payload");
  frame[1] = static_cast<char>(frame[1] ^ 0x01);
  frame[2] = static_cast<char>(frame[2] ^ 0x01);
  return Restuffed(frame);
}

std::string WithReservedFlag() {
  std::string frame = Unstuffed({.ack = 1}, "");
  frame[0] = static_cast<char>(frame[0] | 0x80);
  return Restuffed(frame);
}

// The stuffed frame with its last character lost: the last block runs past the end.
std::string Slipped(const FrameHeader& header, std::string_view payload) {
  std::string stuffed = Stuffed(header, payload);
  stuffed.pop_back();
  return stuffed;
}

INSTANTIATE_TEST_SUITE_P(
    Damage, FrameRefused,
    ::testing::Values(BadFrame{"nothing", "", Status::Unreadable}, BadFrame{"not stuffed", "\x05\x01"s, Status::Unreadable},
                      BadFrame{"shorter than a header", Restuffed("\x00\x00\x05"s), Status::Unreadable},
                      BadFrame{"two flips in the header", TwoFlipsInHeader(), Status::Unreadable},
                      BadFrame{"a reserved flag", WithReservedFlag(), Status::Unreadable},
                      BadFrame{"an acknowledgement with a tail", Restuffed(Unstuffed({.ack = 1}, "") + "x"), Status::Unreadable},
                      BadFrame{"a payload over the limit", Stuffed(kData, std::string(17, 'p')), Status::Damaged},
                      BadFrame{"a data header with no payload", Restuffed(Unstuffed(kData, "p").substr(0, kHeaderSize)),
                               Status::Damaged},
                      BadFrame{"data, a character lost after the header", Slipped(kData, "ab\0cd\0ef"s), Status::Damaged},
                      BadFrame{"an acknowledgement, a character lost", Slipped({.ack = 1}, ""), Status::Unreadable}));

}  // namespace
