#pragma once

#include <cstdint>

// Round trips of the protocol's busiest turn with nothing else in the way: one process writes a
// 7-character data packet, another answers it with 1 character, over a raw pseudo-terminal pair.
// No implementation of the exchange can turn faster on this machine.
struct RoundTrips {
  std::uint64_t count = 0;
  double seconds = 0;

  double perSecond() const { return static_cast<double>(count) / seconds; }
  // A full data packet carries 3 file bytes.
  double fileBytesPerSecond() const { return 3 * perSecond(); }
};

// Runs for about `seconds`; throws std::system_error when the pair or the answering process fails.
RoundTrips MeasurePtyFloor(double seconds);
