/*
 * Keeps a single time, the moment the line falls free: ArrivalOf moves it on, Unsent measures what
 * is left.
 */
#include "serial/line_pacer.h"

#include <algorithm>

std::size_t LinePacer::Unsent(std::int64_t now) const {
  if (characterNanos_ == 0 || lineFreeAt_ <= now) return 0;
  // Rounds up: 1.5 character times left count as 2.
  return static_cast<std::size_t>((lineFreeAt_ - now + characterNanos_ - 1) / characterNanos_);
}

std::int64_t LinePacer::ArrivalOf(std::int64_t now, std::size_t bytes) {
  const std::int64_t start = std::max(now, lineFreeAt_);
  lineFreeAt_ = start + characterNanos_ * static_cast<std::int64_t>(bytes);
  return lineFreeAt_;
}
