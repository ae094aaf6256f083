#pragma once

#include <optional>

#include "fast/fast_time.h"

// How long a frame's acknowledgement may take once the frame has left the line, before the frame is
// sent again: the time-out of a frame that has timed out `frameTimeouts` times before, doubled as
// well once for every time-out since the last measurement.
struct ResendTimeout {
  Duration base{};
  int backoffs = 0;  // time-outs since the last measurement

  Duration For(int frameTimeouts) const;
};

// The round trip of the acknowledgements as the sender measures it (the smoothed time and its
// variation, as TCP keeps them): the time from the moment a frame has left the line, by the line's
// clock, to its acknowledgement. So it holds the peer's frame that the acknowledgement waited
// behind, its own frame, and whatever the line's clock did not know of: stalls on either line.
// Only acknowledgements that answer a known sending are measured (Karn's rule): of a frame sent
// once, or sent again after all its earlier sendings were known lost.
class RoundTrip {
 public:
  void Measure(Duration sample);
  // An acknowledgement that may answer one of several sendings came `sample` after the earliest of
  // them had left: the round trip was at most that. It is taken only when it makes the time-out
  // longer, and ends no back-off: a line slower than measured so far shows this way.
  void MeasureAtMost(Duration sample);
  // A frame's acknowledgement did not come in time: the time-outs double until the next
  // measurement (an acknowledgement that may answer an earlier sending does not end it, or a line
  // slower than thought would keep its time-outs too short for good).
  void TimedOut();
  // `floor`: what an acknowledgement needs on a line that never stalls; without a measurement, the
  // time-out is that.
  // (At another line rate the round trip is another: the session starts a new RoundTrip.)
  ResendTimeout Timeout(Duration floor) const;

  std::optional<Duration> smoothed() const { return smoothed_; }
  Duration variation() const { return variation_; }

 private:
  void Follow(Duration sample);

  std::optional<Duration> smoothed_;
  Duration variation_{};
  int backoffs_ = 0;  // time-outs since the last measurement
};
