#include "fast/parity_choice.h"

#include <gtest/gtest.h>

#include "fast/damage_meter.h"

namespace {

struct Choice {
  double damaged;
  bool repair;
  std::size_t least;
  std::size_t most;
};

class ParityChoice : public ::testing::TestWithParam<Choice> {};

// None on a clean line; a little on one nearly clean; enough that few codewords fail on a bad one;
// less where a codeword beyond it costs a repair, not its frame.
TEST_P(ParityChoice, GrowsWithTheDamage) {
  const std::size_t parity = ParityFor(GetParam().damaged, GetParam().repair);
  EXPECT_GE(parity, GetParam().least) << GetParam().damaged;
  EXPECT_LE(parity, GetParam().most) << GetParam().damaged;
  EXPECT_EQ(parity % 2, 0u);
}

INSTANTIATE_TEST_SUITE_P(Shares, ParityChoice,
                         ::testing::Values(Choice{0, false, 0, 0}, Choice{1e-7, false, 0, 0}, Choice{1e-4, false, 2, 2},
                                           Choice{1e-3, false, 4, 8}, Choice{1e-2, false, 16, 24}, Choice{0.1, false, 64, 64},
                                           Choice{0, true, 0, 0}, Choice{1e-4, true, 0, 0}, Choice{1e-3, true, 2, 6},
                                           Choice{1e-2, true, 14, 22}, Choice{0.05, true, 40, 64}));

DecodedFrame Heard(std::size_t characters, DecodedFrame::Status status, std::size_t corrected = 0) {
  DecodedFrame frame;
  frame.status = status;
  frame.lineCharacters = characters;
  frame.parity = corrected > 0 ? 8 : 0;
  frame.codewords = 9;
  frame.corrected = corrected;
  return frame;
}

// The meter reports nothing on a clean line; once damage shows, at once; then again on a marked
// change or after a while; and once more when the line is clean again.
TEST(DamageMeter, ReportsWhenTheDamageShowsChangesAndEnds) {
  using namespace std::chrono_literals;
  DamageMeter meter;
  for (int i = 0; i < 100; ++i) meter.Heard(Heard(2000, DecodedFrame::Status::Good));
  EXPECT_FALSE(meter.ReportDue(1s));
  meter.Heard(Heard(2000, DecodedFrame::Status::Damaged));
  ASSERT_TRUE(meter.ReportDue(1s));
  meter.Reported(*meter.ReportDue(1s), 1s);
  for (int i = 0; i < 10; ++i) meter.Heard(Heard(2000, DecodedFrame::Status::Good, 2));
  EXPECT_NEAR(meter.share(), 1e-3, 5e-4);
  EXPECT_TRUE(meter.ReportDue(1s + 300ms));  // the share went up from one damaged frame's worth
  meter.Reported(*meter.ReportDue(1s + 300ms), 1s + 300ms);
  EXPECT_FALSE(meter.ReportDue(2s));
  EXPECT_TRUE(meter.ReportDue(4s));
  meter.Reported(*meter.ReportDue(4s), 4s);
  for (int i = 0; i < 1000; ++i) meter.Heard(Heard(2000, DecodedFrame::Status::Good));
  ASSERT_TRUE(meter.ReportDue(5s));
  EXPECT_EQ(*meter.ReportDue(5s), 0);
  meter.Reported(0, 5s);
  EXPECT_FALSE(meter.ReportDue(10s));
}

// A frame of the length it states whose every codeword fails, with the least parity on a line that
// damages one character in 100, asks for the parity such a line needs at once.
TEST(DamageMeter, AFrameDamagedAllThroughCountsEveryCodeword) {
  DamageMeter meter(true);
  DecodedFrame frame = Heard(2233, DecodedFrame::Status::Damaged);
  frame.parity = 2;
  frame.uncorrectable = frame.codewords;
  meter.Heard(frame);
  EXPECT_GE(ParityFor(meter.share(), true), 8u);
}

// Slips, however many, ask for the least parity, which puts them right; damage besides them still
// counts in full.
TEST(DamageMeter, SlipsAskForTheLeastParityAndNoMore) {
  for (const bool repairs : {false, true}) {
    DamageMeter meter(repairs);
    DecodedFrame slipped = Heard(500, DecodedFrame::Status::Damaged);
    slipped.slipped = true;
    for (int i = 0; i < 200; ++i) meter.Heard(slipped);
    EXPECT_EQ(ParityFor(meter.share(), repairs), 2u) << repairs;
    for (int i = 0; i < 20; ++i) meter.Heard(Heard(2000, DecodedFrame::Status::Good, 6));
    EXPECT_GE(ParityFor(meter.share(), repairs), 4u) << repairs;
  }
}

}  // namespace
