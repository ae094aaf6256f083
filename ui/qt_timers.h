#pragma once

#include "ports/timers.h"

// The core's timers on Qt's event loop, with the monotonic clock.
class QtTimers final : public Timers {
 public:
  std::unique_ptr<Timer> Make(std::function<void()> action) override;
  SteadyTime Now() const override { return std::chrono::steady_clock::now(); }
};
