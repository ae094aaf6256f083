#include "fast/line_timing.h"

#include <algorithm>

namespace {

constexpr FastSettings kAt57600{};
constexpr int kWindowsPerSecond = 2;

}  // namespace

FastSettings TimedForLine(FastSettings settings, int charactersPerSecond) {
  settings.charactersPerSecond = charactersPerSecond;
  settings.windowBytes = std::max(kAt57600.windowBytes, static_cast<std::size_t>(charactersPerSecond) / kWindowsPerSecond);
  return settings;
}
