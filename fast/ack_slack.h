#pragma once

#include "fast/fast_time.h"

// The time added to what an acknowledgement needs on a line that never stalls before its frame is
// sent again. A USB adapter's latency timer, or stalls on the peer's busy line, make some
// acknowledgements come later than that; the slack follows the latest of them, fading slowly, so
// their frames are not sent again for nothing, while a line without stalls keeps short timers.
class AckSlack {
 public:
  // An acknowledgement came `lateness` after it was expected (negative when early).
  void Observe(Duration lateness);
  Duration slack() const;

 private:
  Duration latest_{};  // how late acknowledgements came at worst, fading with every one
};
