#pragma once

#include <cstddef>
#include <cstdint>

// Tells one token on the line from two, for the characters one end writes. A stretch is what the
// end writes up to the next character the other end writes toward it. A stretch that begins while
// nothing toward the end is still held by the line is a run: the end answered what it had received.
// One that begins while characters toward it are still on the line or queued is an overlap: the end
// wrote without waiting for them, which with a single token never happens after the start.
class RunCounter {
 public:
  // The end wrote characters while `heldTowardIt` characters toward it were not yet handed on.
  void Wrote(std::size_t heldTowardIt);
  // The other end wrote characters toward this end.
  void PeerWrote() { inStretch_ = false; }

  std::uint64_t runs() const { return runs_; }
  std::uint64_t overlaps() const { return overlaps_; }

 private:
  bool inStretch_ = false;
  std::uint64_t runs_ = 0;
  std::uint64_t overlaps_ = 0;
};
