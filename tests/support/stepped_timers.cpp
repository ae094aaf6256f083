/*
 * Keeps running timers in a map ordered by deadline, then by order of starting. Each timer holds
 * the key of its own entry, and destroying or restarting it removes that entry, so the map's raw
 * pointers stay valid.
 */
#include "tests/support/stepped_timers.h"

#include <algorithm>
#include <optional>

class SteppedTimers::SteppedTimer final : public Timer {
 public:
  SteppedTimer(SteppedTimers& owner, std::function<void()> action)
      : owner_(owner), action_(std::move(action)) {}
  ~SteppedTimer() override { Stop(); }

  void Start(std::chrono::milliseconds delay) override {
    Stop();
    key_ = owner_.Schedule(this, delay);
  }
  void Stop() override {
    if (key_) owner_.Cancel(*key_);
    key_.reset();
  }
  bool Running() const override { return key_.has_value(); }

  void Expire() {
    // Cleared before the action, which may start this timer again.
    key_.reset();
    action_();
  }

 private:
  SteppedTimers& owner_;
  std::function<void()> action_;
  std::optional<Key> key_;
};

std::unique_ptr<Timer> SteppedTimers::Make(std::function<void()> action) {
  return std::make_unique<SteppedTimer>(*this, std::move(action));
}

SteppedTimers::Key SteppedTimers::Schedule(SteppedTimer* timer, std::chrono::milliseconds delay) {
  const Key key{now_ + delay, started_++};
  due_.emplace(key, timer);
  return key;
}

void SteppedTimers::FireDue(SteadyTime now) {
  now_ = std::max(now_, now);
  // Looks up the earliest entry anew each round, since an action may start or stop timers; one
  // started with zero delay fires in this same call.
  while (!due_.empty() && due_.begin()->first.first <= now_) {
    SteppedTimer* timer = due_.begin()->second;
    due_.erase(due_.begin());
    timer->Expire();
  }
}

bool SteppedTimers::FireNext() {
  if (due_.empty()) return false;
  FireDue(due_.begin()->first.first);
  return true;
}
