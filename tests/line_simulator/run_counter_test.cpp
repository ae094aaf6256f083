#include "tests/line_simulator/run_counter.h"

#include <gtest/gtest.h>

namespace {

// The counters of both ends, fed as the simulator feeds them: each write by one end is seen with
// what the line still holds toward it, and breaks the other end's stretch.
struct TwoEnds {
  RunCounter a;
  RunCounter b;
  void AWrites(std::size_t heldTowardA) {
    a.Wrote(heldTowardA);
    b.PeerWrote();
  }
  void BWrites(std::size_t heldTowardB) {
    b.Wrote(heldTowardB);
    a.PeerWrote();
  }
};

TEST(RunCounterTest, OneTokenAnsweredAfterItArrivesGivesOnlyRuns) {
  TwoEnds ends;
  for (int turn = 0; turn < 5; ++turn) {
    ends.AWrites(0);
    ends.BWrites(0);
  }
  EXPECT_EQ(ends.a.runs(), 5u);
  EXPECT_EQ(ends.b.runs(), 5u);
  EXPECT_EQ(ends.a.overlaps() + ends.b.overlaps(), 0u);
}

TEST(RunCounterTest, APacketReadInPiecesIsOneRun) {
  TwoEnds ends;
  ends.AWrites(0);
  ends.AWrites(0);
  ends.AWrites(0);
  EXPECT_EQ(ends.a.runs(), 1u);
}

// Two tokens: each end writes its answer while the other's packet is still on its way to it.
TEST(RunCounterTest, WritingWhileCharactersTowardTheEndAreOnTheLineIsAnOverlap) {
  TwoEnds ends;
  for (int turn = 0; turn < 4; ++turn) {
    ends.AWrites(3);
    ends.BWrites(5);
  }
  EXPECT_EQ(ends.a.overlaps(), 4u);
  EXPECT_EQ(ends.b.overlaps(), 4u);
  EXPECT_EQ(ends.a.runs() + ends.b.runs(), 0u);
}

TEST(RunCounterTest, AStretchIsCountedByHowItBegan) {
  RunCounter end;
  end.Wrote(2);
  end.Wrote(0);  // the rest of the same stretch
  end.PeerWrote();
  end.Wrote(0);
  EXPECT_EQ(end.overlaps(), 1u);
  EXPECT_EQ(end.runs(), 1u);
}

}  // namespace
