#pragma once

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>

#include "ports/result.h"
#include "posix/unique_fd.h"

// Watches the CTS line of an open port. The kernel's wait for a modem-line change (TIOCMIWAIT)
// blocks, so it runs in a thread of its own, which only reads the line and hands the state to the
// event loop's thread through an eventfd; drivers that cannot wait (cp210x, cdc_acm) are polled
// instead, at a modest period. The thread ends when the line cannot be read any more (hang-up) or
// when the watcher is destroyed, which happens before the port is closed.
class CtsWatcher {
 public:
  // Starts watching; the failure is the system's when the thread's descriptor cannot be made.
  static Result<std::unique_ptr<CtsWatcher>> Start(int portFd, bool ctsAtStart);
  CtsWatcher(const CtsWatcher&) = delete;
  CtsWatcher& operator=(const CtsWatcher&) = delete;
  ~CtsWatcher();

  // Readable when the thread has seen a change.
  int descriptor() const { return wake_.get(); }
  // Takes the wake-up off the descriptor and returns the state the thread read last.
  bool TakeCts();

 private:
  CtsWatcher(int portFd, UniqueFd wake, bool ctsAtStart);
  void Run(bool lastSeen);
  void Poll(bool lastSeen);
  bool ReadCts(bool& high) const;
  void Publish(bool high);
  // Sleeps for the polling period; false when the watcher is being stopped.
  bool PauseUnlessStopped();

  const int port_;
  UniqueFd wake_;
  std::atomic<bool> cts_;
  std::atomic<bool> stopping_{false};
  std::atomic<bool> finished_{false};
  std::mutex mutex_;
  std::condition_variable stopped_;
  std::thread thread_;
};
