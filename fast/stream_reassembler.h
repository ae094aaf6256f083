#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

// Puts one channel's stream back together from pieces that name the stream offset of their first
// byte (counted modulo 2^32). Pieces may come in any order, overlap, repeat, or be cut differently
// from one sending to the next: each stream byte is handed on once, in order. Pieces that start more
// than kHoldSpan bytes ahead of what has been handed on are dropped, and so is a piece that would
// make the bytes held pass kHoldSpan; the sender sends them again.
class StreamReassembler {
 public:
  static constexpr std::size_t kHoldSpan = 256 * 1024;

  // Takes a piece; returns the stream bytes now in order, the piece's own and those it released.
  std::string Accept(std::uint32_t offset, std::string bytes);

  std::size_t heldBytes() const { return heldBytes_; }

 private:
  // The position in the whole stream of a 32-bit offset near what has been handed on; nothing for
  // one before the stream's start.
  std::optional<std::uint64_t> Position(std::uint32_t offset) const;
  // Appends what of `bytes`, starting at `position`, lies beyond what has been handed on.
  void HandOn(std::uint64_t position, const std::string& bytes, std::string& out);

  std::uint64_t handedOn_ = 0;  // stream bytes handed on so far
  std::map<std::uint64_t, std::string> held_;  // by stream position
  std::size_t heldBytes_ = 0;
};
