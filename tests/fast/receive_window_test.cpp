/*
 * Feeds hand-picked sequence numbers and stream pieces to the two halves of receiving, each on its
 * own. The window decides whether a frame number is new; the reassembler holds pieces that came
 * early and returns bytes once they join up. Both count modulo their number's width, so each is
 * also driven past its wrap.
 */
#include "fast/receive_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast/stream_reassembler.h"

namespace {

TEST(ReceiveWindow, TakesEachFrameOnceAndReportsWhatCameAfterAGap) {
  ReceiveWindow window;
  EXPECT_TRUE(window.Accept(0));
  EXPECT_FALSE(window.Accept(0));
  EXPECT_TRUE(window.Accept(2));
  EXPECT_TRUE(window.Accept(4));
  EXPECT_EQ(window.ack(), 1);
  // Bit n stands for frame ack + 1 + n: with ack 1, frames 2 and 4 are bits 0 and 2.
  EXPECT_EQ(window.received(), 0b101);
  EXPECT_TRUE(window.Accept(1));
  EXPECT_EQ(window.ack(), 3);
  EXPECT_EQ(window.received(), 0b1);
}

TEST(ReceiveWindow, RefusesFramesOutsideTheWindowAndWraps) {
  ReceiveWindow window;
  EXPECT_FALSE(window.Accept(static_cast<std::uint8_t>(kMaxFramesInFlight)));
  EXPECT_FALSE(window.Accept(255));
  for (int seq = 0; seq < 300; ++seq) ASSERT_TRUE(window.Accept(static_cast<std::uint8_t>(seq))) << seq;
  EXPECT_EQ(window.ack(), 300 % 256);
  // 299 wraps to 43, just behind the ack of 44, so it counts as a repeat.
  EXPECT_FALSE(window.Accept(static_cast<std::uint8_t>(299)));
}

TEST(StreamReassembler, HandsOnEachByteOnceInOrderHowEverThePiecesAreCut) {
  StreamReassembler stream;
  EXPECT_EQ(stream.Accept(3, "def"), "");
  EXPECT_EQ(stream.Accept(8, "ij"), "");
  EXPECT_EQ(stream.heldBytes(), 5u);
  EXPECT_EQ(stream.Accept(0, "ab"), "ab");
  EXPECT_EQ(stream.Accept(0, "abcd"), "cdef");  // a longer sending of the first piece
  EXPECT_EQ(stream.Accept(3, "def"), "");
  EXPECT_EQ(stream.Accept(6, "gh"), "ghij");
  EXPECT_EQ(stream.heldBytes(), 0u);
}

TEST(StreamReassembler, DropsPiecesBeforeTheStartOrTooFarAhead) {
  StreamReassembler stream;
  // This offset is two before 0 modulo 2^32, so the piece is dropped whole, though its last byte
  // would fall on 0.
  EXPECT_EQ(stream.Accept(0xFFFFFFFE, "xyz"), "");
  EXPECT_EQ(stream.Accept(StreamReassembler::kHoldSpan, "far"), "");
  EXPECT_EQ(stream.heldBytes(), 0u);
  EXPECT_EQ(stream.Accept(0, "a"), "a");
}

TEST(StreamReassembler, CountsOffsetsAcrossTheirWrap) {
  StreamReassembler stream;
  const std::string block(0x10000, 'b');
  for (std::uint32_t offset = 0; offset != 0xFFFF0000; offset += 0x10000) ASSERT_EQ(stream.Accept(offset, block).size(), block.size());
  // Four bytes run past the wrap, so the next offset awaited is 4.
  EXPECT_EQ(stream.Accept(0xFFFF0000, std::string(0x10004, 'c')).size(), 0x10004u);
  EXPECT_EQ(stream.Accept(0xFFFFFFF0, "old"), "");
  EXPECT_EQ(stream.Accept(0x00000004, "next"), "next");
}

}  // namespace
