/*
 * Codes short data as a full 255-symbol codeword in a local buffer: zeros, data, then parity.
 * Encoding and correction both build it, let libfec work on it in place and copy out only the
 * parts that are sent. ReedSolomonFor keeps one coder for each parity count used.
 */
#include "fast/reed_solomon.h"

#include <algorithm>
#include <array>
#include <memory>
#include <stdexcept>

extern "C" {
#include <fec.h>
}

namespace {

constexpr int kSymbolBits = 8;
constexpr int kFieldPolynomial = 0x11D;
constexpr int kFirstRoot = 1;
constexpr int kPrimitive = 1;

using Codeword = std::array<unsigned char, ReedSolomon::kCodewordSymbols>;

// The codeword with `data` after the leading zeros that shorten it, and `parity` at its end.
Codeword FullCodeword(std::string_view data, std::string_view parity) {
  Codeword codeword{};
  // Data and parity together must not exceed 255 symbols, or this unsigned subtraction wraps.
  const std::size_t leading = codeword.size() - parity.size() - data.size();
  std::copy(data.begin(), data.end(), codeword.begin() + static_cast<std::ptrdiff_t>(leading));
  std::copy(parity.begin(), parity.end(), codeword.end() - static_cast<std::ptrdiff_t>(parity.size()));
  return codeword;
}

}  // namespace

ReedSolomon::ReedSolomon(std::size_t parity)
    : parity_(parity),
      coder_(init_rs_char(kSymbolBits, kFieldPolynomial, kFirstRoot, kPrimitive, static_cast<int>(parity), 0)) {
  if (coder_ == nullptr) throw std::invalid_argument("Reed-Solomon: no coder for this many parity symbols");
}

ReedSolomon::~ReedSolomon() { free_rs_char(coder_); }

void ReedSolomon::AppendParity(std::string_view data, std::string& out) const {
  Codeword codeword = FullCodeword(data, std::string(parity_, '\0'));
  encode_rs_char(coder_, codeword.data(), codeword.data() + mostData());
  out.append(reinterpret_cast<const char*>(codeword.data() + mostData()), parity_);
}

std::optional<std::size_t> ReedSolomon::Correct(std::string& data, std::string& parity,
                                                std::optional<std::size_t> erased) const {
  Codeword codeword = FullCodeword(data, parity);
  const std::size_t leading = codeword.size() - parity_ - data.size();
  std::array<int, kMostParity> positions{};
  // With 16 parity and 100 data symbols, 139 zeros lead: erased 5 becomes position 144, and erased
  // 103, the fourth parity symbol, 239 + 103 - 100 = 242.
  if (erased) positions[0] = static_cast<int>(*erased < data.size() ? leading + *erased : mostData() + *erased - data.size());
  const int corrected = decode_rs_char(coder_, codeword.data(), positions.data(), erased ? 1 : 0);
  if (corrected < 0) return std::nullopt;
  const auto count = static_cast<std::size_t>(corrected);
  // The decoder has overwritten positions with the places it corrected. Returning before the
  // assignments leaves data and parity as they came.
  for (std::size_t i = 0; i < count; ++i)
    if (static_cast<std::size_t>(positions[i]) < leading) return std::nullopt;
  data.assign(reinterpret_cast<const char*>(codeword.data() + leading), data.size());
  parity.assign(reinterpret_cast<const char*>(codeword.data() + mostData()), parity_);
  return count;
}

const ReedSolomon& ReedSolomonFor(std::size_t parity) {
  static std::array<std::unique_ptr<ReedSolomon>, ReedSolomon::kMostParity + 1> coders;
  // at() throws std::out_of_range above kMostParity; a filled slot is never replaced, so returned
  // references stay valid until program exit.
  std::unique_ptr<ReedSolomon>& coder = coders.at(parity);
  if (!coder) coder = std::make_unique<ReedSolomon>(parity);
  return *coder;
}
