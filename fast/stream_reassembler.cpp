/*
 * Accept widens a piece's offset to a 64-bit position, holds the piece if it starts past
 * handedOn_, and otherwise hands on its new bytes and the held pieces they reach.
 */
#include "fast/stream_reassembler.h"

#include <utility>

std::optional<std::uint64_t> StreamReassembler::Position(std::uint32_t offset) const {
  // The signed difference carries across the wrap: with 2^32 - 2 handed on, offset 3 lies 5 ahead.
  const auto ahead = static_cast<std::int32_t>(offset - static_cast<std::uint32_t>(handedOn_));
  const std::int64_t position = static_cast<std::int64_t>(handedOn_) + ahead;
  if (position < 0) return std::nullopt;
  return static_cast<std::uint64_t>(position);
}

void StreamReassembler::HandOn(std::uint64_t position, const std::string& bytes, std::string& out) {
  const std::uint64_t end = position + bytes.size();
  // A piece ending before handedOn_ would make append start past its end and throw.
  if (end <= handedOn_) return;
  out.append(bytes, static_cast<std::size_t>(handedOn_ - position), std::string::npos);
  handedOn_ = end;
}

std::string StreamReassembler::Accept(std::uint32_t offset, std::string bytes) {
  std::string inOrder;
  const std::optional<std::uint64_t> found = Position(offset);
  if (!found) return inOrder;
  const std::uint64_t position = *found;
  if (position > handedOn_) {
    const bool fits = position + bytes.size() - handedOn_ <= kHoldSpan && heldBytes_ + bytes.size() <= kHoldSpan;
    if (fits && !held_.contains(position)) {
      // Counted before the move, which may empty bytes.
      heldBytes_ += bytes.size();
      held_.emplace(position, std::move(bytes));
    }
    return inOrder;
  }
  HandOn(position, bytes, inOrder);
  // Held pieces may overlap what went out, so HandOn trims them.
  while (!held_.empty() && held_.begin()->first <= handedOn_) {
    const auto first = held_.begin();
    HandOn(first->first, first->second, inOrder);
    heldBytes_ -= first->second.size();
    held_.erase(first);
  }
  return inOrder;
}
