/*
 * Sets the line rate in a copy of the settings and derives the window from it, with the default
 * window as the floor.
 */
#include "fast/line_timing.h"

#include <algorithm>

namespace {

constexpr FastSettings kAt57600{};
constexpr std::size_t kWindowsPerSecond = 2;

}  // namespace

FastSettings TimedForLine(FastSettings settings, int charactersPerSecond) {
  const auto perSecond = static_cast<std::size_t>(charactersPerSecond);
  settings.charactersPerSecond = charactersPerSecond;
  settings.windowBytes = std::max(kAt57600.windowBytes, perSecond / kWindowsPerSecond);
  return settings;
}
