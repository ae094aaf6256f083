#pragma once

#include <cstdint>
#include <map>
#include <memory>

#include "ports/timers.h"

// Timers whose actions run only when their owner steps the clock: a test moves time forward to the
// next deadline, or a loop without a toolkit sets the real time and fires what is due.
class SteppedTimers final : public Timers {
 public:
  explicit SteppedTimers(SteadyTime start = {}) : now_(start) {}

  std::unique_ptr<Timer> Make(std::function<void()> action) override;
  SteadyTime Now() const override { return now_; }

  // Sets the clock (never backwards) and runs the actions that are due, earliest first.
  void FireDue(SteadyTime now);
  // Moves the clock to the earliest deadline and runs what is due then; false when no timer runs.
  bool FireNext();
  bool AnyRunning() const { return !due_.empty(); }

 private:
  class SteppedTimer;
  using Key = std::pair<SteadyTime, std::uint64_t>;  // deadline, then order of starting

  Key Schedule(SteppedTimer* timer, std::chrono::milliseconds delay);
  void Cancel(const Key& key) { due_.erase(key); }

  SteadyTime now_;
  std::uint64_t started_ = 0;
  std::map<Key, SteppedTimer*> due_;
};
