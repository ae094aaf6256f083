#pragma once

#include <signal.h>

// SIGTERM and SIGINT end the simulator in order: they are held back except while it waits, so a
// wait ends at once when one comes and nothing else is interrupted.
class StopSignals {
 public:
  StopSignals();

  // The signal mask to wait with (ppoll).
  const sigset_t& waitMask() const { return waitMask_; }
  bool requested() const;

 private:
  sigset_t waitMask_{};
};
