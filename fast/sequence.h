#pragma once

#include <cstddef>
#include <cstdint>

// Frame sequence numbers count modulo 256. At most kMaxFramesInFlight frames are unacknowledged at a
// time, less than half of the numbers, so a receiver can always tell a new frame from an old one.
inline constexpr std::size_t kMaxFramesInFlight = 64;

// How far `later` lies after `from`, modulo 256.
constexpr std::size_t SeqDistance(std::uint8_t from, std::uint8_t later) {
  return static_cast<std::uint8_t>(later - from);
}

constexpr std::uint8_t SeqAdd(std::uint8_t seq, std::size_t steps) {
  return static_cast<std::uint8_t>(seq + steps);
}

// The selective acknowledgement covers the 16 frames after the first one missing.
inline constexpr std::size_t kSelectiveAckSpan = 16;
