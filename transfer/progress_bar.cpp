/*
 * Turns byte counts into whole percentages and writes them to the toolkit's bars, comparing with
 * the value the toolkit holds rather than a copy of its own.
 */
#include "transfer/progress_bar.h"

#include <cmath>

#include "ports/toolkit.h"

double ClampPercent(double ratio) {
  // NaN would pass both comparisons below and reach the cast to int, which is undefined for it.
  if (std::isnan(ratio)) return 0;
  const double whole = std::floor(ratio);
  if (whole < 0) return 0;
  if (whole > 100) return 100;
  return whole;
}

int ProgressPercent(std::int64_t count, std::int64_t size) {
  if (size <= 0) return 100;
  return static_cast<int>(ClampPercent(static_cast<double>(count) * 100.0 / static_cast<double>(size)));
}

void ShowProgress(Toolkit& toolkit, int bar, std::int64_t count, std::int64_t size) {
  const int percent = ProgressPercent(count, size);
  if (percent != toolkit.BarValue(bar)) toolkit.SetBarValue(bar, percent);
}

void ShowBarAtZero(Toolkit& toolkit, int bar) {
  toolkit.SetBarValue(bar, 0);
  toolkit.SetBarVisible(bar, true);
}
