/*
 * Checks that ClampPercent rounds down to a whole percent and stays within 0 to 100, even for
 * infinities, and that NaN counts as 0.
 */
#include "transfer/progress_bar.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

TEST(ClampPercent, FloorsAndHoldsWithinZeroToHundred) {
  struct Case {
    double ratio;
    double percent;
  };
  for (const Case& c : {Case{-0.5, 0}, Case{0, 0}, Case{99.99, 99}, Case{100, 100},
                        Case{100.5, 100}, Case{150, 100}, Case{50.0001, 50},
                        Case{-INFINITY, 0}, Case{INFINITY, 100}, Case{NAN, 0}}) {
    EXPECT_EQ(ClampPercent(c.ratio), c.percent) << c.ratio;
  }
}
}  // namespace
