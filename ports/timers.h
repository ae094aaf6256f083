#pragma once

#include <chrono>
#include <functional>
#include <memory>

using SteadyTime = std::chrono::steady_clock::time_point;

// A one-shot timer of the event loop. Its action runs on the loop's thread, between other events,
// never inside the code that started it.
class Timer {
 public:
  virtual ~Timer() = default;
  // Runs the action once `delay` has passed, unless the timer is stopped or started again first.
  virtual void Start(std::chrono::milliseconds delay) = 0;
  virtual void Stop() = 0;
  virtual bool Running() const = 0;
};

// Where timers come from, and the clock they run on.
class Timers {
 public:
  virtual std::unique_ptr<Timer> Make(std::function<void()> action) = 0;
  virtual SteadyTime Now() const = 0;

 protected:
  ~Timers() = default;
};
