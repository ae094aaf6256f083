#include "fast/frame_reader.h"

#include <gtest/gtest.h>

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

}  // namespace
