#include "ui/qt_timers.h"

#include <QTimer>

namespace {

class QtTimer final : public Timer {
 public:
  explicit QtTimer(std::function<void()> action) {
    timer_.setSingleShot(true);
    // The idle pause is a few milliseconds: a coarse timer may be 5 % late, never early by much.
    timer_.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer_, &QTimer::timeout, std::move(action));
  }
  void Start(std::chrono::milliseconds delay) override { timer_.start(delay); }
  void Stop() override { timer_.stop(); }
  bool Running() const override { return timer_.isActive(); }

 private:
  QTimer timer_;
};

}  // namespace

std::unique_ptr<Timer> QtTimers::Make(std::function<void()> action) {
  return std::make_unique<QtTimer>(std::move(action));
}
