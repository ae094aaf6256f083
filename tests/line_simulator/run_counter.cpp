/*
 * Classes each stretch by its first write; PeerWrote ends it.
 */
#include "tests/line_simulator/run_counter.h"

void RunCounter::Wrote(std::size_t heldTowardIt) {
  if (inStretch_) return;
  inStretch_ = true;
  if (heldTowardIt == 0) {
    ++runs_;
  } else {
    ++overlaps_;
  }
}
