#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

#include "fast/fast_time.h"

// Bytes per second that a line carried over the last few seconds. Bytes are counted in batches (a
// frame's data at once, or a count taken now and then) though the line carried them one after
// another: each batch is spread over the time it covers, so the figure neither jumps as whole
// batches enter and leave the span nor runs ahead of the line.
class RateMeter {
 public:
  static constexpr Duration kSpan = std::chrono::seconds(5);
  // A line that has carried nothing for this long is taken as quiet: the span then ends now, and the
  // figure falls.
  static constexpr Duration kQuiet = std::chrono::seconds(1);

  // `bytes` that the line carried from `from` to `to`; a batch starts no sooner than the one before
  // it ended. `to` may lie ahead of the time asked about later (a frame still on the line, by the
  // line's clock): the batch then counts from that time on.
  void Add(Instant from, Instant to, std::size_t bytes);
  // `bytes` that the line carried from `from` to `to`, which may lie before batches already counted
  // (a frame that arrived damaged and was put right since): the batch takes its place among them,
  // within the gap it finds there.
  void AddInPlace(Instant from, Instant to, std::size_t bytes);
  // Over the span that ends as the latest batch carried by `now` ended (or at `now` on a quiet line),
  // and starts with the oldest batch within it; never above `ceiling`, what the line can carry.
  double PerSecond(Instant now, double ceiling);
  void Clear() { batches_.clear(); }

 private:
  struct Batch {
    Instant from;
    Instant to;
    std::size_t bytes;
  };

  // The end of the span as `now` sees it; nothing before the first batch is carried.
  Instant SpanEnd(Instant now) const;

  std::deque<Batch> batches_;  // oldest first, none overlapping
};
