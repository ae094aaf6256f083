#pragma once

#include <cstdint>
#include <vector>

#include "posix/unique_fd.h"

// A set of descriptors gathered behind one descriptor, so an event loop that knows nothing of them
// watches a single one: it becomes readable whenever one of them is ready.
class EventPoller {
 public:
  EventPoller();

  int descriptor() const { return epoll_.get(); }
  // `events` are epoll flags (EPOLLIN, EPOLLOUT); hang-up and errors are always reported.
  void Watch(int fd, std::uint32_t events);
  void Change(int fd, std::uint32_t events);
  void Forget(int fd);

  struct Ready {
    int fd;
    std::uint32_t events;
  };
  // What is ready now; never waits.
  std::vector<Ready> TakeReady();
  // Waits until something is ready or `timeoutMs` passes (-1: no limit); for loops without a toolkit.
  bool WaitReady(int timeoutMs) const;

 private:
  UniqueFd epoll_;
};

// A one-shot timer on the monotonic clock whose descriptor becomes readable when it runs out.
class Alarm {
 public:
  Alarm();

  int descriptor() const { return timer_.get(); }
  void ArmAfter(std::int64_t nanoseconds);
  // `deadline` is CLOCK_MONOTONIC time in nanoseconds.
  void ArmAt(std::int64_t deadline);
  void Disarm();
  // Takes the expiry off the descriptor; true when the alarm had run out.
  bool Acknowledge();

 private:
  void Set(std::int64_t nanoseconds, int flags);
  UniqueFd timer_;
};

// CLOCK_MONOTONIC time in nanoseconds.
std::int64_t MonotonicNow();
