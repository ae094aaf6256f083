#pragma once

#include <cstddef>
#include <deque>
#include <utility>

#include "fast/fast_time.h"

// Bytes per second over the last two seconds, for the status bar.
class RateMeter {
 public:
  void Add(Instant now, std::size_t bytes);
  double PerSecond(Instant now);

 private:
  void Forget(Instant now);

  std::deque<std::pair<Instant, std::size_t>> recent_;
  std::size_t recentBytes_ = 0;
};
