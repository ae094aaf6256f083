/*
 * Carries characters from the writer to the reader in three steps. Take damages and times each one
 * and queues it on onLine_, Release moves those whose time has come to due_ or drops them during a
 * cut, and HandedOn removes what the reader took. Damage is settled in Take, a cut only on
 * arrival.
 */
#include "tests/line_simulator/line_direction.h"

#include <stdexcept>

LineDirection::LineDirection(const LineSettings& settings, std::uint64_t seed)
    : pacer_(settings.baud),
      damage_(settings, seed),
      stallNanos_(settings.stallNanos),
      burstNanos_(settings.burstNanos),
      buffer_(settings.buffer),
      maxCleanBaud_(settings.maxCleanBaud) {}

void LineDirection::FollowRates(int senderBaud, int receiverBaud) {
  pacer_.SetBaud(senderBaud);
  garbling_ = senderBaud != receiverBaud || (maxCleanBaud_ > 0 && senderBaud > maxCleanBaud_);
}

char LineDirection::Damaged(char byte) {
  if (garbling_) {
    ++counts_.garbled;
    return damage_.Garbled(byte);
  }
  if (const auto bit = damage_.BitToFlip()) {
    ++counts_.bitsFlipped;
    return static_cast<char>(byte ^ (1 << *bit));
  }
  return byte;
}

// A slipped character still takes its time on the line: the sender sent it whole.
void LineDirection::Take(std::int64_t now, std::string_view bytes) {
  if (bytes.size() > Room()) throw std::logic_error("line direction: more characters than its buffer holds");
  for (const char sent : bytes) {
    const char byte = Damaged(sent);
    const Slip slip = damage_.NextSlip();
    // The pacer is asked before a lost character is skipped, so the ones after it are not early.
    const std::int64_t arrival = pacer_.ArrivalOf(now, 1);
    if (damage_.StallsAfter()) {
      pacer_.ArrivalOf(arrival + stallNanos_, 0);  // the line stays busy through the pause
      ++counts_.stalls;
    }
    ++counts_.characters;
    if (slip == Slip::Lost) {
      ++counts_.slippedLost;
      continue;
    }
    onLine_.push_back({byte, HandOverTime(arrival)});
    if (slip == Slip::Doubled) {
      onLine_.push_back({byte, HandOverTime(arrival)});
      ++counts_.slippedDoubled;
    }
  }
}

// A latency timer sends what has come in at its next tick; a character that arrives on a tick goes
// with it.
std::int64_t LineDirection::HandOverTime(std::int64_t arrival) const {
  if (burstNanos_ <= 0) return arrival;
  // Rounds up to a whole tick: with 16 ms bursts, an arrival at 17 ms is handed over at 32 ms.
  const std::int64_t ticks = (arrival + burstNanos_ - 1) / burstNanos_;
  return ticks * burstNanos_;
}

std::optional<std::int64_t> LineDirection::NextHandOver() const {
  if (onLine_.empty()) return std::nullopt;
  return onLine_.front().handOverAt;
}

void LineDirection::Release(std::int64_t now) {
  while (!onLine_.empty() && onLine_.front().handOverAt <= now) {
    if (cut_) {
      ++counts_.cut;
    } else {
      due_ += onLine_.front().byte;
    }
    onLine_.pop_front();
  }
}

void LineDirection::SetCut(bool cut, std::int64_t now) {
  if (cut == cut_) return;
  // What arrived up to `now` must still be treated under the old state, so it is released before
  // the switch.
  Release(now);
  cut_ = cut;
}

void LineDirection::ForgetDue() {
  // These were not counted when they were released, so each dropped character is counted once.
  counts_.cut += due_.size();
  due_.clear();
}
