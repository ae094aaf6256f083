/*
 * Feeds two rate meters in step and divides one rate by the other.
 */
#include "fast/shrink_meter.h"

#include <limits>

void ShrinkMeter::Add(Instant from, Instant to, std::size_t fileBytes, std::size_t bodyBytes) {
  files_.Add(from, to, fileBytes);
  bodies_.Add(from, to, bodyBytes);
}

double ShrinkMeter::Factor(Instant now) {
  constexpr double kNoCeiling = std::numeric_limits<double>::infinity();
  const double bodies = bodies_.PerSecond(now, kNoCeiling);
  // Guards the division: without body bytes there is no quotient.
  return bodies > 0 ? files_.PerSecond(now, kNoCeiling) / bodies : 1;
}
