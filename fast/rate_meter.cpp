#include "fast/rate_meter.h"

#include <chrono>

namespace {

constexpr Duration kSpan = std::chrono::seconds(2);

}  // namespace

void RateMeter::Add(Instant now, std::size_t bytes) {
  Forget(now);
  recent_.emplace_back(now, bytes);
  recentBytes_ += bytes;
}

double RateMeter::PerSecond(Instant now) {
  Forget(now);
  return static_cast<double>(recentBytes_) / std::chrono::duration<double>(kSpan).count();
}

void RateMeter::Forget(Instant now) {
  while (!recent_.empty() && recent_.front().first <= now - kSpan) {
    recentBytes_ -= recent_.front().second;
    recent_.pop_front();
  }
}
