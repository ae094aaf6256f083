#include "serial/event_poller.h"

#include <poll.h>
#include <sys/epoll.h>
#include <sys/timerfd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

constexpr std::int64_t kNanosPerSecond = 1'000'000'000;

// The poller and the alarm are made with the link, before any device is touched, and a watch is
// changed only on descriptors the link holds. Neither fails for any device or input: only a
// process without descriptors or memory left, or a watch of a descriptor that is not the link's,
// makes them fail, and the program cannot go on then.
[[noreturn]] void AbortOnSystemFailure(const char* what) {
  std::fprintf(stderr, "seriaktar: %s: %s\n", what, std::strerror(errno));
  std::abort();
}

int CheckedFd(int fd, const char* what) {
  if (fd < 0) AbortOnSystemFailure(what);
  return fd;
}

}  // namespace

std::int64_t MonotonicNow() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec * kNanosPerSecond + now.tv_nsec;
}

EventPoller::EventPoller() : epoll_(CheckedFd(epoll_create1(EPOLL_CLOEXEC), "epoll_create1")) {}

void EventPoller::Watch(int fd, std::uint32_t events) {
  epoll_event event{.events = events, .data = {.fd = fd}};
  if (epoll_ctl(epoll_.get(), EPOLL_CTL_ADD, fd, &event) != 0) AbortOnSystemFailure("epoll_ctl add");
}

void EventPoller::Change(int fd, std::uint32_t events) {
  epoll_event event{.events = events, .data = {.fd = fd}};
  if (epoll_ctl(epoll_.get(), EPOLL_CTL_MOD, fd, &event) != 0) AbortOnSystemFailure("epoll_ctl mod");
}

void EventPoller::Forget(int fd) { epoll_ctl(epoll_.get(), EPOLL_CTL_DEL, fd, nullptr); }

std::vector<EventPoller::Ready> EventPoller::TakeReady() {
  std::array<epoll_event, 8> events{};
  const int count = epoll_wait(epoll_.get(), events.data(), static_cast<int>(events.size()), 0);
  std::vector<Ready> ready;
  for (int i = 0; i < count; ++i) ready.push_back({events[i].data.fd, events[i].events});
  return ready;
}

bool EventPoller::WaitReady(int timeoutMs) const {
  pollfd watched{.fd = epoll_.get(), .events = POLLIN, .revents = 0};
  return poll(&watched, 1, timeoutMs) > 0;
}

Alarm::Alarm()
    : timer_(CheckedFd(timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC), "timerfd_create")) {}

void Alarm::ArmAfter(std::int64_t nanoseconds) { Set(nanoseconds > 0 ? nanoseconds : 1, 0); }

void Alarm::ArmAt(std::int64_t deadline) { Set(deadline > 0 ? deadline : 1, TFD_TIMER_ABSTIME); }

void Alarm::Disarm() { Set(0, 0); }

bool Alarm::Acknowledge() {
  std::uint64_t expirations = 0;
  return read(timer_.get(), &expirations, sizeof expirations) == sizeof expirations;
}

void Alarm::Set(std::int64_t nanoseconds, int flags) {
  itimerspec expiry{};
  expiry.it_value.tv_sec = nanoseconds / kNanosPerSecond;
  expiry.it_value.tv_nsec = nanoseconds % kNanosPerSecond;
  timerfd_settime(timer_.get(), flags, &expiry, nullptr);
}
