#include "fast/frame_reader.h"

#include <gtest/gtest.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

using Status = DecodedFrame::Status;

struct Collected {
  std::vector<DecodedFrame> frames;
  FrameReader reader{64, [this](const DecodedFrame& frame) { frames.push_back(frame); }};
};

std::string TwoFrames() {
  std::string bytes;
  EncodeFrame({.hasData = true, .seq = 1}, "first", bytes);
  EncodeFrame({.ack = 9}, "", bytes);
  return bytes;
}

TEST(FrameReader, FindsTheSameFramesWhereverTheBytesAreSplit) {
  const std::string bytes = "\0\0"s + TwoFrames();
  for (std::size_t split = 0; split <= bytes.size(); ++split) {
    Collected c;
    c.reader.Feed(bytes.substr(0, split));
    c.reader.Feed(bytes.substr(split));
    ASSERT_EQ(c.frames.size(), 2u) << split;
    EXPECT_EQ(c.frames[0].payload, "first");
    EXPECT_EQ(c.frames[1].header.ack, 9);
  }
}

TEST(FrameReader, FindsTheNextFrameAfterGarbage) {
  Collected c;
  c.reader.Feed("garbage without a delimiter");
  c.reader.Feed(std::string(1, kFrameDelimiter) + TwoFrames());
  ASSERT_EQ(c.frames.size(), 3u);
  EXPECT_EQ(c.frames[0].status, Status::Unreadable);
  EXPECT_EQ(c.frames[1].status, Status::Good);
  EXPECT_EQ(c.frames[2].status, Status::Good);
}

TEST(FrameReader, DropsARunLongerThanAnyFrameAndHoldsLittle) {
  Collected c;
  for (int i = 0; i < 1000; ++i) c.reader.Feed(std::string(100, 'x'));
  EXPECT_LE(c.reader.heldBytes(), EncodedFrameSize(64));
  c.reader.Feed(std::string(1, kFrameDelimiter) + TwoFrames());
  ASSERT_EQ(c.frames.size(), 3u);
  EXPECT_EQ(c.frames[0].status, Status::Unreadable);
  EXPECT_EQ(c.frames[2].header.ack, 9);
}

// An acknowledgement whose delimiter was damaged comes with the frame after it: it is read apart, and
// marked read late, for it may have waited long for that frame; that one, and a frame read whole,
// are not.
TEST(FrameReader, AnAcknowledgementRunIntoTheNextFrameIsReadApartAndLate) {
  Collected c;
  std::string bytes;
  EncodeFrame({.ack = 7}, "", bytes);
  bytes.back() = '\x40';
  bytes += TwoFrames();
  c.reader.Feed(bytes);
  ASSERT_EQ(c.frames.size(), 3u);
  EXPECT_EQ(c.frames[0].status, Status::Good);
  EXPECT_EQ(c.frames[0].header.ack, 7);
  EXPECT_TRUE(c.frames[0].readLate);
  EXPECT_EQ(c.frames[1].payload, "first");
  EXPECT_FALSE(c.frames[1].readLate);
  EXPECT_FALSE(c.frames[2].readLate);
}

// Damaged characters that look like the head of a long frame with parity are held, but the frames
// after them still come through.
TEST(FrameReader, AFalseHeadSwallowsNoFrameAfterIt) {
  Collected c;
  c.reader.Feed("\x0A\x88\x40garbage\0"s);
  std::string acks;
  for (std::uint8_t ack = 1; ack <= 5; ++ack) EncodeFrame({.ack = ack}, "", acks);
  c.reader.Feed(acks);
  std::size_t good = 0;
  for (const DecodedFrame& frame : c.frames) good += frame.status == Status::Good ? 1 : 0;
  EXPECT_EQ(good, 5u);
  EXPECT_EQ(c.reader.heldBytes(), 0u);
}

// A slip or a damaged delimiter costs the frames it touches and no others: the reader finds the next
// frame at the next delimiter. With parity, the stated length finds a delimiter lost or made, and
// the parity puts the character right, and the slip.
struct Slip {
  const char* what;
  std::size_t parity;
  std::function<void(std::string&, std::size_t)> apply;  // at a character inside the third frame
  std::size_t framesLost;
  std::size_t payload = 40;  // of each frame; two of 64 with parity run together outgrow any frame
};

void PrintTo(const Slip& s, std::ostream* out) { *out << s.what << " with " << s.parity << " parity, " << s.payload << " bytes"; }

class ReaderAfterASlip : public ::testing::TestWithParam<Slip> {};

TEST_P(ReaderAfterASlip, LosesOnlyTheFramesItTouches) {
  std::string bytes;
  std::vector<std::size_t> ends;
  for (std::uint8_t seq = 0; seq < 6; ++seq) {
    EncodeFrame({.hasData = true, .seq = seq}, std::string(GetParam().payload, static_cast<char>('a' + seq)), bytes, GetParam().parity);
    ends.push_back(bytes.size());
  }
  GetParam().apply(bytes, ends[2] - 1);  // the third frame's delimiter
  Collected c;
  c.reader.Feed(bytes);
  std::size_t good = 0;
  for (const DecodedFrame& frame : c.frames) {
    if (frame.status != Status::Good) continue;
    ++good;
    EXPECT_EQ(frame.payload, std::string(GetParam().payload, static_cast<char>('a' + frame.header.seq)));
  }
  EXPECT_EQ(good, 6 - GetParam().framesLost);
}

const auto kLost = [](std::string& bytes, std::size_t delimiter) { bytes.erase(delimiter - 10, 1); };
const auto kDoubled = [](std::string& bytes, std::size_t delimiter) { bytes.insert(delimiter - 10, 1, bytes[delimiter - 10]); };
const auto kDelimiterLost = [](std::string& bytes, std::size_t delimiter) { bytes[delimiter] = '\x40'; };
// A damage report before the third frame, its delimiter damaged.
const auto kReportRunOn = [](std::string& bytes, std::size_t delimiter) {
  std::string report;
  EncodeDamageReport(0.01, report);
  report.back() = '\x40';
  bytes.insert(bytes.rfind('\0', delimiter - 1) + 1, report);
};
const auto kDelimiterMade = [](std::string& bytes, std::size_t delimiter) { bytes[delimiter - 10] = '\0'; };
// The third frame's first character after its head damaged into a zero.
const auto kHeadCutOff = [](std::string& bytes, std::size_t delimiter) { bytes[bytes.rfind('\0', delimiter - 1) + 4] = '\0'; };
// The third frame's length, in its head, made longer or shorter than the frame.
const auto kLengthLonger = [](std::string& bytes, std::size_t delimiter) { bytes[bytes.rfind('\0', delimiter - 1) + 3] += 9; };
// The third frame's mark lost bit 7: too long for a frame without parity when it holds 64 bytes.
const auto kMarkBitLost = [](std::string& bytes, std::size_t delimiter) { bytes[bytes.rfind('\0', delimiter - 1) + 2] ^= '\x80'; };
const auto kLengthShorter = [](std::string& bytes, std::size_t delimiter) { bytes[bytes.rfind('\0', delimiter - 1) + 3] -= 9; };

INSTANTIATE_TEST_SUITE_P(
    Slips, ReaderAfterASlip,
    ::testing::Values(Slip{"a character lost", 0, kLost, 1}, Slip{"a character lost", 4, kLost, 0},
                      Slip{"a character doubled", 0, kDoubled, 1}, Slip{"a character doubled", 4, kDoubled, 0},
                      Slip{"a delimiter lost", 0, kDelimiterLost, 2}, Slip{"a delimiter lost", 4, kDelimiterLost, 0},
                      Slip{"a delimiter lost", 4, kDelimiterLost, 0, 64}, Slip{"a delimiter lost", 64, kDelimiterLost, 0, 64},
                      Slip{"a report run on", 0, kReportRunOn, 0}, Slip{"a report run on", 4, kReportRunOn, 0},
                      Slip{"a delimiter made", 0, kDelimiterMade, 1}, Slip{"a delimiter made", 4, kDelimiterMade, 0},
                      Slip{"its head cut off", 4, kHeadCutOff, 0},
                      Slip{"its length longer", 4, kLengthLonger, 0}, Slip{"its length shorter", 4, kLengthShorter, 0},
                      Slip{"its mark damaged", 4, kMarkBitLost, 0}, Slip{"its mark damaged", 8, kMarkBitLost, 0, 64}));

}  // namespace
