#include "fast/protected_frame.h"

#include "fast/reed_solomon.h"
#include "fast/zero_free.h"

namespace {

std::size_t CodewordsFor(std::size_t stuffed, std::size_t parity) {
  const std::size_t room = ReedSolomon::kCodewordSymbols - parity;
  return (stuffed + room - 1) / room;
}

// The characters of codeword `index` among `codewords`.
std::string DealtOut(std::string_view characters, std::size_t index, std::size_t codewords) {
  std::string symbols;
  for (std::size_t at = index; at < characters.size(); at += codewords) symbols.push_back(characters[at]);
  return symbols;
}

void GatherBack(std::string_view symbols, std::size_t index, std::size_t codewords, std::string& characters) {
  for (std::size_t j = 0; j < symbols.size(); ++j) characters[index + j * codewords] = symbols[j];
}

bool ValidParity(std::size_t parity) { return parity >= 2 && parity <= ReedSolomon::kMostParity && parity % 2 == 0; }

constexpr std::size_t kLengthDigit = 255;
// Two length digits of 01 to FF.
constexpr std::size_t kLongestStuffed = kLengthDigit * kLengthDigit - 1;

}  // namespace

ProtectedLayout LayoutFor(std::size_t stuffed, std::size_t parity) {
  const std::size_t codewords = CodewordsFor(stuffed, parity);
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
  if (!ValidParity(parity) || high == 0 || low == 0) return std::nullopt;
  const std::size_t stuffed = kLengthDigit * (high - 1u) + (low - 1u);
  if (stuffed == 0 || stuffed > kLongestStuffed) return std::nullopt;
  return LayoutFor(stuffed, parity);
}

bool LooksProtected(std::string_view collected) {
  return collected.size() > kProtectedHead && static_cast<unsigned char>(collected[1]) >= kProtectedMark;
}

void ProtectFrame(std::string_view stuffed, std::size_t parity, std::string& out) {
  const ProtectedLayout layout = LayoutFor(stuffed.size(), parity);
  const ReedSolomon& coder = ReedSolomonFor(parity);
  std::string interleaved(layout.codewords * parity, '\0');
  for (std::size_t i = 0; i < layout.codewords; ++i) {
    std::string symbols;
    coder.AppendParity(DealtOut(stuffed, i, layout.codewords), symbols);
    GatherBack(symbols, i, layout.codewords, interleaved);
  }
  const auto mark = static_cast<char>(kProtectedMark | (parity / 2));
  out.push_back(static_cast<char>(1 + stuffed.size() / kLengthDigit));
  out.push_back(mark);
  out.push_back(static_cast<char>(1 + stuffed.size() % kLengthDigit));
  out.append(stuffed);
  ZeroFreeEncode(interleaved, out);
}

std::optional<Unprotected> UnprotectFrame(std::string_view collected) {
  const std::optional<ProtectedLayout> layout = StatedLayout(collected);
  if (!layout || layout->lineCharacters != collected.size()) return std::nullopt;
  const std::size_t parity = layout->parity;
  const std::size_t parityAt = kProtectedHead + layout->stuffed;
  const std::string interleaved = ZeroFreeDecode(collected.substr(parityAt));
  const ReedSolomon& coder = ReedSolomonFor(parity);
  Unprotected out{
      .stuffed = std::string(collected.substr(kProtectedHead, layout->stuffed)), .parity = parity, .codewords = layout->codewords, .corrected = 0,
      .uncorrectable = 0};
  for (std::size_t i = 0; i < layout->codewords; ++i) {
    std::string symbols = DealtOut(out.stuffed, i, layout->codewords);
    std::string check = DealtOut(interleaved, i, layout->codewords);
    const std::optional<std::size_t> corrected = coder.Correct(symbols, check);
    if (!corrected) {
      ++out.uncorrectable;
      continue;
    }
    out.corrected += *corrected;
    GatherBack(symbols, i, layout->codewords, out.stuffed);
  }
  return out;
}
