#pragma once

#include <cstdint>

#include "link/packet.h"

// The whole percentage a progress bar shows for `count` of `size` bytes. Formed in double precision,
// so no size overflows. A size of 0 (an empty file, or nothing announced) shows 100: all of nothing
// has arrived.
inline int ProgressPercent(std::int64_t count, std::int64_t size) {
  if (size <= 0) return 100;
  return static_cast<int>(ClampPercent(static_cast<double>(count) * 100.0 / static_cast<double>(size)));
}
