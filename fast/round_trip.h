#pragma once

#include <optional>

#include "fast/fast_time.h"

// How long a frame's acknowledgement may take once the frame has left the line, before the frame is
// sent again: the time-out of a frame that has timed out `frameTimeouts` times before, doubled as
// well once for every time-out since the last acknowledgement of any frame.
struct ResendTimeout {
  Duration base{};
  int backoffs = 0;  // time-outs since the last measurement

  Duration For(int frameTimeouts) const;
};

// The round trip of the acknowledgements as the sender measures it (the smoothed time and its
// variation, as TCP keeps them): the time from the moment a frame has left the line, by the line's
// clock, to its acknowledgement. So it holds the peer's frame that the acknowledgement waited
// behind, its own frame, and whatever the line's clock did not know of: stalls on either line.
// Only frames sent once are measured, since the acknowledgement of a frame sent again may answer
// either sending.
class RoundTrip {
 public:
  void Measure(Duration sample);
  // A frame's acknowledgement did not come in time: the time-outs double until the next
  // acknowledgement of a frame.
  void TimedOut();
  void Acknowledged() { backoffs_ = 0; }
  // The line now runs `factor` times as fast: the round trip, which is mostly the line time of the
  // peer's frames, shrinks alike, and the time-outs of the old rate are forgotten.
  void Rescale(double factor);
  // `floor`: what an acknowledgement needs on a line that never stalls.
  ResendTimeout Timeout(Duration floor) const;

  std::optional<Duration> smoothed() const { return smoothed_; }
  Duration variation() const { return variation_; }

 private:
  std::optional<Duration> smoothed_;
  Duration variation_{};
  int backoffs_ = 0;  // time-outs since the last acknowledgement
};
