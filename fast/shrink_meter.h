#pragma once

#include <cstddef>

#include "fast/fast_time.h"
#include "fast/rate_meter.h"

// How much file data shrink on the line over the last few seconds: the bytes of the files over the
// bytes of the data messages' bodies that carried them, both counted at the same moments.
class ShrinkMeter {
 public:
  void Add(Instant from, Instant to, std::size_t fileBytes, std::size_t bodyBytes);
  // 1 while nothing has been counted.
  double Factor(Instant now);

 private:
  RateMeter files_;
  RateMeter bodies_;
};
