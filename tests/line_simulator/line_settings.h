#pragma once

#include <cstddef>
#include <cstdint>

// How the simulated null-modem line treats the characters of each direction.
struct LineSettings {
  int baud = 57600;  // 10 bit times a character (8N1); 0: no line time at all
  int maxCleanBaud = 0;  // characters sent faster arrive garbled; 0: every rate is clean
  double noise = 0;  // chance that a character crosses with one bit flipped
  std::int64_t stallNanos = 0;  // the pause after a stalled character
  double stallShare = 0;  // the share of characters followed by a pause
  std::int64_t burstNanos = 0;  // 0: each character is handed on as it arrives
  std::size_t buffer = 4096;  // characters held per direction, a serial driver's transmit buffer
  double slip = 0;  // chance that a character is lost or doubled, half each
  std::size_t damageBurst = 0;  // characters damaged one after the other in a burst
  double damageShare = 0;  // the share of characters after which a burst begins
};
