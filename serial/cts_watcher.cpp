#include "serial/cts_watcher.h"

#include <pthread.h>
#include <sys/eventfd.h>
#include <sys/ioctl.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <mutex>

namespace {

using namespace std::chrono_literals;

constexpr auto kPollPeriod = 50ms;
constexpr auto kStopRetry = 5ms;

// A signal that only interrupts the blocking wait: its handler does nothing, and it is installed
// without SA_RESTART so the ioctl returns EINTR.
int WakeSignal() {
  static const int signal = [] {
    const int chosen = SIGRTMIN + 3;
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    sigaction(chosen, &action, nullptr);
    return chosen;
  }();
  return signal;
}

}  // namespace

Result<std::unique_ptr<CtsWatcher>> CtsWatcher::Start(int portFd, bool ctsAtStart) {
  UniqueFd wake(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
  if (!wake.valid()) return Failure{.kind = Failure::Kind::System, .errorNumber = errno, .subject = "", .detail = ""};
  return std::unique_ptr<CtsWatcher>(new CtsWatcher(portFd, std::move(wake), ctsAtStart));
}

CtsWatcher::CtsWatcher(int portFd, UniqueFd wake, bool ctsAtStart)
    : port_(portFd), wake_(std::move(wake)), cts_(ctsAtStart) {
  WakeSignal();
  thread_ = std::thread([this, ctsAtStart] { Run(ctsAtStart); });
}

CtsWatcher::~CtsWatcher() {
  std::unique_lock lock(mutex_);
  stopping_ = true;
  stopped_.notify_all();
  // The signal may land just before the thread enters its wait, so it is repeated until it ends.
  while (!finished_) {
    pthread_kill(thread_.native_handle(), WakeSignal());
    stopped_.wait_for(lock, kStopRetry);
  }
  lock.unlock();
  thread_.join();
}

bool CtsWatcher::TakeCts() {
  std::uint64_t count = 0;
  [[maybe_unused]] const auto taken = read(wake_.get(), &count, sizeof count);
  return cts_;
}

void CtsWatcher::Run(bool lastSeen) {
  bool high = lastSeen;
  // A change between the caller's read and this thread's first wait would otherwise be missed.
  if (ReadCts(high) && high != lastSeen) Publish(high);
  lastSeen = high;
  while (!stopping_) {
    const bool woke = ioctl(port_, TIOCMIWAIT, TIOCM_CTS) == 0;
    if (stopping_) break;
    if (!woke && errno == EINTR) continue;
    if (!woke) {
      Poll(lastSeen);
      break;
    }
    if (!ReadCts(high)) break;
    if (high != lastSeen) {
      Publish(high);
      lastSeen = high;
    } else if (!PauseUnlessStopped()) {
      break;  // a wake without a visible change: never let a driver turn it into a busy loop
    }
  }
  std::lock_guard lock(mutex_);
  finished_ = true;
  stopped_.notify_all();
}

void CtsWatcher::Poll(bool lastSeen) {
  bool high = lastSeen;
  while (PauseUnlessStopped() && ReadCts(high)) {
    if (high == lastSeen) continue;
    Publish(high);
    lastSeen = high;
  }
}

bool CtsWatcher::ReadCts(bool& high) const {
  int lines = 0;
  if (ioctl(port_, TIOCMGET, &lines) != 0) return false;
  high = (lines & TIOCM_CTS) != 0;
  return true;
}

void CtsWatcher::Publish(bool high) {
  cts_ = high;
  const std::uint64_t one = 1;
  [[maybe_unused]] const auto written = write(wake_.get(), &one, sizeof one);
}

bool CtsWatcher::PauseUnlessStopped() {
  std::unique_lock lock(mutex_);
  return !stopped_.wait_for(lock, kPollPeriod, [this] { return stopping_.load(); });
}
