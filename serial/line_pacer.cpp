#include "serial/line_pacer.h"

#include <algorithm>

std::int64_t LinePacer::ArrivalOf(std::int64_t now, std::size_t bytes) {
  const std::int64_t start = std::max(now, lineFreeAt_);
  lineFreeAt_ = start + characterNanos_ * static_cast<std::int64_t>(bytes);
  return lineFreeAt_;
}
