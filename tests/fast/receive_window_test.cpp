#include "fast/receive_window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fast/reorder_buffer.h"

namespace {

TEST(ReceiveWindow, TakesEachFrameOnceAndReportsWhatCameAfterAGap) {
  ReceiveWindow window;
  EXPECT_TRUE(window.Accept(0));
  EXPECT_FALSE(window.Accept(0));
  EXPECT_TRUE(window.Accept(2));
  EXPECT_TRUE(window.Accept(4));
  EXPECT_EQ(window.ack(), 1);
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
  EXPECT_FALSE(window.Accept(static_cast<std::uint8_t>(299)));
}

TEST(ReorderBuffer, HandsOnInOrderAndHoldsWhatCameEarly) {
  ReorderBuffer buffer;
  EXPECT_TRUE(buffer.Accept(1, "b").empty());
  EXPECT_TRUE(buffer.Accept(3, "d").empty());
  EXPECT_EQ(buffer.heldBytes(), 2u);
  EXPECT_EQ(buffer.Accept(0, "a"), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(buffer.Accept(1, "b again").empty());
  EXPECT_EQ(buffer.Accept(2, "c"), (std::vector<std::string>{"c", "d"}));
  EXPECT_EQ(buffer.heldBytes(), 0u);
  EXPECT_TRUE(buffer.Accept(200, "far").empty());
  EXPECT_EQ(buffer.heldBytes(), 0u);
}

}  // namespace
