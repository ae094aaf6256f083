#pragma once

#include <cstddef>
#include <cstdint>

// The timing of a serial line: each character takes 10 bit times (8N1), one after the other, so
// bytes written while the line is still busy leave after those before them.
class LinePacer {
 public:
  // `baud` 0: no line time at all.
  explicit LinePacer(int baud) : characterNanos_(CharacterNanos(baud)) {}

  // Characters handed over from now on cross at `baud`; those before keep their times.
  void SetBaud(int baud) { characterNanos_ = CharacterNanos(baud); }

  // When the last of `bytes` characters handed over at `now` has crossed the line (nanoseconds on
  // the caller's clock).
  std::int64_t ArrivalOf(std::int64_t now, std::size_t bytes);

  std::int64_t characterNanos() const { return characterNanos_; }
  // How many characters handed over are still to cross at `now`.
  std::size_t Unsent(std::int64_t now) const;

 private:
  static std::int64_t CharacterNanos(int baud) { return baud > 0 ? 10'000'000'000 / baud : 0; }

  std::int64_t characterNanos_;
  std::int64_t lineFreeAt_ = 0;
};
