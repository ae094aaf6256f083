#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reed-Solomon over GF(256) with the field polynomial 0x11D and the generator's roots α^1 to α^r:
// r parity symbols after up to 255 − r data symbols put right up to r/2 damaged symbols anywhere in
// them. Shorter codewords are the full-length code with leading zero data symbols left unsent.
// The coding is Phil Karn's libfec's.
class ReedSolomon {
 public:
  static constexpr std::size_t kCodewordSymbols = 255;
  static constexpr std::size_t kMostParity = 64;

  // 2 to kMostParity, even.
  static bool ValidParity(std::size_t parity) { return parity >= 2 && parity <= kMostParity && parity % 2 == 0; }

  // `parity`: a valid one.
  explicit ReedSolomon(std::size_t parity);
  ~ReedSolomon();
  ReedSolomon(const ReedSolomon&) = delete;
  ReedSolomon& operator=(const ReedSolomon&) = delete;

  std::size_t parity() const { return parity_; }
  std::size_t mostData() const { return kCodewordSymbols - parity_; }

  // Appends the parity of `data` (at most mostData() bytes) to `out`.
  void AppendParity(std::string_view data, std::string& out) const;
  // Puts right `data` and its `parity` (as AppendParity wrote it) in place: how many symbols were
  // wrong, or nothing when too many were (or the only fit lies in the unsent leading zeros). A symbol
  // known to be wrong, `erased` (of the data, then of the parity), costs one parity symbol, where one
  // found wrong costs two; it counts among those put right.
  std::optional<std::size_t> Correct(std::string& data, std::string& parity,
                                     std::optional<std::size_t> erased = std::nullopt) const;

 private:
  std::size_t parity_;
  void* coder_;
};

// The coder for `parity` symbols, made once and kept.
const ReedSolomon& ReedSolomonFor(std::size_t parity);
