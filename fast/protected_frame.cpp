#include "fast/protected_frame.h"

#include "fast/reed_solomon.h"
#include "fast/slip_repair.h"
#include "fast/zero_free.h"

namespace {

std::size_t CodewordsFor(std::size_t stuffed, std::size_t parity) {
  const std::size_t room = ReedSolomon::kCodewordSymbols - parity;
  return (stuffed + room - 1) / room;
}

// The characters of codeword `index` among `codewords`.
std::string DealtOut(std::string_view characters, std::size_t index, std::size_t codewords) {
  std::string symbols;
  symbols.reserve(characters.size() / codewords + 1);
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

std::optional<std::size_t> MarkedParity(std::string_view collected) {
  if (!LooksProtected(collected)) return std::nullopt;
  const std::size_t parity = 2 * static_cast<std::size_t>(static_cast<unsigned char>(collected[1]) - kProtectedMark);
  if (!ValidParity(parity)) return std::nullopt;
  return parity;
}

std::optional<ProtectedLayout> StatedLayout(std::string_view collected) {
  const std::optional<std::size_t> parity = MarkedParity(collected);
  const auto high = static_cast<unsigned char>(collected[0]);
  const auto low = static_cast<unsigned char>(collected[2]);
  if (!parity || high == 0 || low == 0) return std::nullopt;
  const std::size_t stuffed = kLengthDigit * (high - 1u) + (low - 1u);
  if (stuffed == 0 || stuffed > kLongestStuffed) return std::nullopt;
  return LayoutFor(stuffed, *parity);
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

std::optional<ProtectedLayout> OwnLayout(std::string_view collected) {
  const std::optional<std::size_t> marked = MarkedParity(collected);
  if (!marked) return std::nullopt;
  const std::size_t parity = *marked;
  // The length grows with the stuffed length, the parity by whole codewords: each count of
  // codewords leaves one stuffed length to try.
  for (std::size_t codewords = 1;; ++codewords) {
    const std::size_t around = kProtectedHead + ZeroFreeSize(codewords * parity);
    if (around >= collected.size()) return std::nullopt;
    const std::size_t stuffed = collected.size() - around;
    if (stuffed > kLongestStuffed) continue;
    if (CodewordsFor(stuffed, parity) == codewords) return LayoutFor(stuffed, parity);
  }
}

namespace {

// Where in codeword `index` the character `erased` (of the stuffed ones, then of the parity) lies, as
// ReedSolomon::Correct counts: its data, then its parity; nothing when it lies in another codeword.
std::optional<std::size_t> ErasedSymbol(std::optional<std::size_t> erased, std::size_t stuffed, std::size_t dataSymbols,
                                        std::size_t index, std::size_t codewords) {
  if (!erased) return std::nullopt;
  const bool inData = *erased < stuffed;
  const std::size_t at = inData ? *erased : *erased - stuffed;
  if (at % codewords != index) return std::nullopt;
  return (inData ? 0 : dataSymbols) + at / codewords;
}

// Codeword `index` of `stuffed` decoded against its share of `parity`, the symbols put right in
// `symbols`: how many besides the erased one.
std::optional<std::size_t> CorrectCodeword(std::string_view stuffed, std::string_view parity, const ProtectedLayout& layout,
                                           std::size_t index, std::optional<std::size_t> erased, std::string& symbols) {
  symbols = DealtOut(stuffed, index, layout.codewords);
  std::string check = DealtOut(parity, index, layout.codewords);
  const std::size_t dataSymbols = symbols.size();
  const std::optional<std::size_t> at = ErasedSymbol(erased, stuffed.size(), dataSymbols, index, layout.codewords);
  const auto symbol = [&] { return *at < dataSymbols ? symbols[*at] : check[*at - dataSymbols]; };
  const char before = at ? symbol() : '\0';
  std::optional<std::size_t> corrected = ReedSolomonFor(layout.parity).Correct(symbols, check, at);
  if (corrected && at && symbol() != before) --*corrected;
  return corrected;
}

}  // namespace

std::optional<std::size_t> CodewordCorrections(std::string_view stuffed, std::string_view parity,
                                               const ProtectedLayout& layout, std::size_t index,
                                               std::optional<std::size_t> erased) {
  std::string symbols;
  return CorrectCodeword(stuffed, parity, layout, index, erased, symbols);
}

Unprotected DecodeCodewords(std::string stuffed, std::string_view parity, const ProtectedLayout& layout,
                            std::optional<std::size_t> erased) {
  Unprotected out{.stuffed = std::move(stuffed),
                  .parity = layout.parity,
                  .codewords = layout.codewords,
                  .corrected = 0,
                  .uncorrectable = 0,
                  .reading = FrameReading::AsStated};
  std::string symbols;
  for (std::size_t i = 0; i < layout.codewords; ++i) {
    const std::optional<std::size_t> corrected = CorrectCodeword(out.stuffed, parity, layout, i, erased, symbols);
    if (!corrected) {
      ++out.uncorrectable;
      continue;
    }
    out.corrected += *corrected;
    GatherBack(symbols, i, layout.codewords, out.stuffed);
  }
  return out;
}

Unprotected UnprotectAt(std::string_view collected, const ProtectedLayout& layout) {
  const std::size_t parityAt = kProtectedHead + layout.stuffed;
  return DecodeCodewords(std::string(collected.substr(kProtectedHead, layout.stuffed)),
                         ZeroFreeDecode(collected.substr(parityAt)), layout);
}

namespace {

// A reading at another length than the stated one counts only when every codeword decodes.
std::optional<Unprotected> WhollyDecoded(std::optional<Unprotected> read) {
  if (read && read->uncorrectable > 0) return std::nullopt;
  return read;
}

std::optional<Unprotected> AtOwnLength(std::string_view collected) {
  const std::optional<ProtectedLayout> own = OwnLayout(collected);
  if (!own) return std::nullopt;
  Unprotected read = UnprotectAt(collected, *own);
  read.reading = FrameReading::OwnLength;
  return read;
}

}  // namespace

std::optional<Unprotected> UnprotectFrame(std::string_view collected) {
  const std::optional<ProtectedLayout> layout = StatedLayout(collected);
  if (!layout) return WhollyDecoded(AtOwnLength(collected));
  if (layout->lineCharacters == collected.size()) return UnprotectAt(collected, *layout);
  // A frame one character off its stated length has slipped far more often than its head was damaged
  // just so, and at its own length a slip can decode by chance, a character put right per codeword.
  const bool oneOff = collected.size() + 1 == layout->lineCharacters || collected.size() == layout->lineCharacters + 1;
  return oneOff ? PutSlipRight(collected, *layout) : WhollyDecoded(AtOwnLength(collected));
}

bool DamagedHeadOfOneFrame(std::string_view collected) {
  const std::optional<ProtectedLayout> stated = StatedLayout(collected);
  if (!stated || stated->lineCharacters >= collected.size()) return false;
  const std::optional<Unprotected> own = AtOwnLength(collected);
  return own && own->uncorrectable == 0 &&
         UnprotectAt(collected.substr(0, stated->lineCharacters), *stated).uncorrectable > 0;
}
