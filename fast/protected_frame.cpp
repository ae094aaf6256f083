#include "fast/protected_frame.h"

#include "fast/interleaved_parity.h"
#include "fast/reed_solomon.h"
#include "fast/zero_free.h"

namespace {

constexpr std::size_t kLengthDigit = 255;
// Two length digits of 01 to FF.
constexpr std::size_t kLongestStuffed = kLengthDigit * kLengthDigit - 1;

}  // namespace

ProtectedLayout LayoutFor(std::size_t stuffed, std::size_t parity) {
  const std::size_t codewords = InterleavedCodewords(stuffed, parity);
  return {.stuffed = stuffed,
          .parity = parity,
          .codewords = codewords,
          .lineCharacters = kProtectedHead + stuffed + ZeroFreeSize(codewords * parity)};
}

std::optional<ProtectedLayout> StatedLayout(std::string_view collected) {
  if (!LooksProtected(collected) || collected.size() < kProtectedHead) return std::nullopt;
  const std::size_t parity = 2 * static_cast<std::size_t>(static_cast<unsigned char>(collected[1]) - kProtectedMark);
  const auto high = static_cast<unsigned char>(collected[0]);
  const auto low = static_cast<unsigned char>(collected[2]);
  if (!ReedSolomon::ValidParity(parity) || high == 0 || low == 0) return std::nullopt;
  const std::size_t stuffed = kLengthDigit * (high - 1u) + (low - 1u);
  if (stuffed == 0 || stuffed > kLongestStuffed) return std::nullopt;
  return LayoutFor(stuffed, parity);
}

bool LooksProtected(std::string_view collected) {
  return collected.size() > kProtectedHead && static_cast<unsigned char>(collected[1]) >= kProtectedMark;
}

void ProtectFrame(std::string_view stuffed, std::size_t parity, std::string& out) {
  const auto mark = static_cast<char>(kProtectedMark | (parity / 2));
  out.push_back(static_cast<char>(1 + stuffed.size() / kLengthDigit));
  out.push_back(mark);
  out.push_back(static_cast<char>(1 + stuffed.size() % kLengthDigit));
  out.append(stuffed);
  ZeroFreeEncode(InterleavedParity(stuffed, parity), out);
}

std::optional<Unprotected> UnprotectFrame(std::string_view collected) {
  const std::optional<ProtectedLayout> layout = StatedLayout(collected);
  if (!layout || layout->lineCharacters != collected.size()) return std::nullopt;
  const std::size_t parity = layout->parity;
  const std::size_t parityAt = kProtectedHead + layout->stuffed;
  std::string stuffed(collected.substr(kProtectedHead, layout->stuffed));
  const InterleavedOutcome outcome = CorrectInterleaved(stuffed, ZeroFreeDecode(collected.substr(parityAt)), parity);
  return Unprotected{.stuffed = std::move(stuffed),
                     .parity = parity,
                     .codewords = outcome.codewords,
                     .corrected = outcome.corrected,
                     .uncorrectable = outcome.uncorrectable};
}
