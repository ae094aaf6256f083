#include "tests/line_simulator/line_direction.h"

#include <stdexcept>

LineDirection::LineDirection(const LineSettings& settings, std::uint64_t seed)
    : pacer_(settings.baud),
      damage_(settings.noise, settings.stallShare, seed),
      stallNanos_(settings.stallNanos),
      burstNanos_(settings.burstNanos),
      buffer_(settings.buffer),
      maxCleanBaud_(settings.maxCleanBaud) {}

void LineDirection::FollowRates(int senderBaud, int receiverBaud) {
  pacer_.SetBaud(senderBaud);
  garbling_ = senderBaud != receiverBaud || (maxCleanBaud_ > 0 && senderBaud > maxCleanBaud_);
}

void LineDirection::Take(std::int64_t now, std::string_view bytes) {
  if (bytes.size() > Room()) throw std::logic_error("line direction: more characters than its buffer holds");
  for (char byte : bytes) {
    if (garbling_) {
      byte = damage_.Garbled(byte);
      ++counts_.garbled;
    } else if (const auto bit = damage_.BitToFlip()) {
      byte = static_cast<char>(byte ^ (1 << *bit));
      ++counts_.bitsFlipped;
    }
    const std::int64_t arrival = pacer_.ArrivalOf(now, 1);
    if (damage_.StallsAfter()) {
      pacer_.ArrivalOf(arrival + stallNanos_, 0);  // the line stays busy through the pause
      ++counts_.stalls;
    }
    onLine_.push_back({byte, HandOverTime(arrival)});
    ++counts_.characters;
  }
}

// A latency timer sends what has come in at its next tick; a character that arrives on a tick goes
// with it.
std::int64_t LineDirection::HandOverTime(std::int64_t arrival) const {
  if (burstNanos_ <= 0) return arrival;
  const std::int64_t ticks = (arrival + burstNanos_ - 1) / burstNanos_;
  return ticks * burstNanos_;
}

std::optional<std::int64_t> LineDirection::NextHandOver() const {
  if (onLine_.empty()) return std::nullopt;
  return onLine_.front().handOverAt;
}

void LineDirection::Release(std::int64_t now) {
  while (!onLine_.empty() && onLine_.front().handOverAt <= now) {
    due_ += onLine_.front().byte;
    onLine_.pop_front();
  }
}
