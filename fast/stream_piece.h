#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// What a data frame carries: a piece of its channel's stream, the stream offset of the piece's first
// byte (4 bytes, modulo 2^32) and then the bytes. Naming the offset, not a piece number, lets a frame
// sent again carry less than it did the first time: the rest goes in new frames.
struct StreamPiece {
  std::uint32_t offset = 0;
  std::string bytes;
  friend bool operator==(const StreamPiece&, const StreamPiece&) = default;
};

inline constexpr std::size_t kPieceOffsetSize = 4;

// True when stream offset `a` comes before `b`, the offsets counting modulo 2^32.
constexpr bool StreamBefore(std::uint32_t a, std::uint32_t b) { return static_cast<std::int32_t>(a - b) < 0; }

std::string EncodePiece(std::uint32_t offset, std::string_view bytes);

// The piece `payload` holds; nothing when it has no stream byte.
std::optional<StreamPiece> DecodePiece(std::string_view payload);
