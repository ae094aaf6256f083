// The machine's floor for the exchange: bare round trips of a 7-character packet and a 1-character
// answer between two processes over a raw pseudo-terminal pair.
// Usage: pty_floor_bench [SECONDS]   (default 5)
#include <cstdio>
#include <cstdlib>

#include "bench/pty_floor.h"

int main(int argc, char** argv) {
  const double seconds = argc > 1 ? std::atof(argv[1]) : 5.0;
  const RoundTrips floor = MeasurePtyFloor(seconds);
  std::printf("floor: %llu round trips in %.2f s: %.0f round trips/s, %.0f file bytes/s (3 per round trip)\n",
              static_cast<unsigned long long>(floor.count), floor.seconds, floor.perSecond(),
              floor.fileBytesPerSecond());
  return 0;
}
