#include "fast/frame_length.h"

#include <gtest/gtest.h>

namespace {

// Sends frames of the tuner's length over a line where one character in `charactersPerLoss` is
// damaged, counting a lost frame whenever that many characters have gone since the last loss.
void SendFrames(FrameLengthTuner& tuner, double charactersPerLoss, double characters) {
  double sinceLoss = 0;
  for (double sent = 0; sent < characters;) {
    const double frame = static_cast<double>(tuner.payload() + 17);
    tuner.Sent(static_cast<std::size_t>(frame));
    sent += frame;
    sinceLoss += frame;
    if (charactersPerLoss > 0 && sinceLoss >= charactersPerLoss) {
      tuner.Lost(1);
      sinceLoss -= charactersPerLoss;
    }
  }
}

TEST(FrameLengthTuner, LongestOnACleanLine) {
  FrameLengthTuner tuner(48, 1024);
  EXPECT_EQ(tuner.payload(), 1024u);
  SendFrames(tuner, 0, 100'000);
  EXPECT_EQ(tuner.payload(), 1024u);
}

TEST(FrameLengthTuner, ShrinksUnderDamageAndGrowsBackWhenItStops) {
  FrameLengthTuner tuner(48, 1024);
  SendFrames(tuner, 1000, 100'000);
  EXPECT_GE(tuner.payload(), 100u);
  EXPECT_LE(tuner.payload(), 170u);
  EXPECT_NEAR(tuner.damageRate(), 1e-3, 2e-4);
  SendFrames(tuner, 10'000, 200'000);
  EXPECT_GE(tuner.payload(), 330u);
  EXPECT_LE(tuner.payload(), 500u);
  SendFrames(tuner, 0, 300'000);
  EXPECT_EQ(tuner.payload(), 1024u);
}

TEST(FrameLengthTuner, OneEarlyLossDoesNotShrinkFramesToTheLeast) {
  FrameLengthTuner tuner(48, 1024);
  tuner.Lost(1);
  EXPECT_GT(tuner.payload(), 200u);
}

}  // namespace
