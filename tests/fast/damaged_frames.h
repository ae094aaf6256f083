#pragma once

#include <cstddef>
#include <cstdint>

// Data frames damaged on their way, decoded as a receiver decodes them, and what became of them: the
// check that the parity must never spend.
struct FrameDamage {
  std::size_t parity;  // per codeword; 0: none
  std::size_t payload;  // bytes
  double garbledShare;  // of the characters, each garbled to some other non-zero byte
  std::size_t burst;  // characters garbled in a row at one place besides, 0: none
  bool slip;  // and one character lost or doubled
  bool head;  // and, with parity, a character of the length in the head garbled
  // A frame refused whose header checks is then put right by a repair of this many parity symbols
  // per codeword, as its sender would send one; 0: none.
  std::size_t repairParity;
  bool mark;  // and, with parity, one bit of the mark flipped
};

struct DamageTally {
  std::uint64_t damaged = 0;  // frames that arrived otherwise than sent
  std::uint64_t putRight = 0;  // taken, and exactly as sent
  std::uint64_t refused = 0;  // damaged or unreadable
  std::uint64_t parityFooled = 0;  // of those refused, every codeword seemed put right: the CRC-32 caught it
  std::uint64_t acceptedWrong = 0;  // taken, and not as sent
};

// Sends `frames` frames of random bytes through the damage; frames that arrive unchanged are sent
// again until `frames` damaged ones have been decoded.
DamageTally DamageFrames(const FrameDamage& damage, std::uint64_t frames, std::uint64_t seed);
