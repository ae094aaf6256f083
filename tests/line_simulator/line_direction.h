#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "serial/line_pacer.h"
#include "tests/line_simulator/line_damage.h"
#include "tests/line_simulator/line_settings.h"

// What one direction has done so far.
struct DirectionCounts {
  std::uint64_t characters = 0;  // taken onto the line
  std::uint64_t bitsFlipped = 0;
  std::uint64_t garbled = 0;  // characters that arrived as other bytes: the two rates differed
  std::uint64_t stalls = 0;  // pauses drawn, also those the line would have been idle through
  std::uint64_t slippedLost = 0;  // characters a slip lost
  std::uint64_t slippedDoubled = 0;  // characters a slip doubled
  std::uint64_t cut = 0;  // characters that arrived while the line was cut, and went nowhere
  std::uint64_t carried = 0;  // characters handed on to the reader
};

// One direction of the line on the caller's clock (nanoseconds): characters taken from the writer
// cross one after the other, each in its character time, and are handed on to the reader as they
// arrive or, with bursts, at the next tick of the burst clock. It holds what it has taken until the
// reader has it, and takes no more than its buffer allows. The line runs at the settings' rate
// until the two ends' rates are given. While it is cut, what arrives at the far end goes nowhere:
// the writer's UART still sends at its rate, as into a pulled cable.
class LineDirection {
 public:
  LineDirection(const LineSettings& settings, std::uint64_t seed);

  // How many more characters it can take now.
  std::size_t Room() const { return Held() < buffer_ ? buffer_ - Held() : 0; }
  // Characters taken and not yet handed on (a doubled one twice).
  std::size_t Held() const { return onLine_.size() + due_.size(); }

  // The writer's UART sends at `senderBaud` from now on, the reader's samples at `receiverBaud`:
  // characters taken while the two differ, or while the writer is faster than the settings'
  // highest clean rate, arrive as garbage, as a real receiver reads them.
  void FollowRates(int senderBaud, int receiverBaud);
  // Takes characters the writer wrote, read at `now`; no more than Room().
  void Take(std::int64_t now, std::string_view bytes);
  // When the next character still on the line may be handed on; none when the line is empty.
  std::optional<std::int64_t> NextHandOver() const;
  // Moves the characters whose time has come by `now` to Due(), or, while the line is cut, drops
  // them.
  void Release(std::int64_t now);
  // From `now` on, characters arriving go nowhere (true) or to the reader again (false).
  void SetCut(bool cut, std::int64_t now);
  // Drops what has crossed and waits for the reader: the reader's end is gone, and one that comes
  // again starts afresh.
  void ForgetDue();
  bool cut() const { return cut_; }
  // Released characters waiting for the reader, oldest first.
  const std::string& Due() const { return due_; }
  // The reader took the first `count` characters of Due().
  void HandedOn(std::size_t count) {
    due_.erase(0, count);
    counts_.carried += count;
  }

  const DirectionCounts& counts() const { return counts_; }

 private:
  struct Crossing {
    char byte;
    std::int64_t handOverAt;
  };

  std::int64_t HandOverTime(std::int64_t arrival) const;
  char Damaged(char byte);

  LinePacer pacer_;
  LineDamage damage_;
  std::int64_t stallNanos_;
  std::int64_t burstNanos_;
  std::size_t buffer_;
  int maxCleanBaud_;
  bool garbling_ = false;
  bool cut_ = false;
  std::deque<Crossing> onLine_;
  std::string due_;
  DirectionCounts counts_;
};
