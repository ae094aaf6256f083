/*
 * Deals characters out to codewords at a fixed stride, has ReedSolomon compute or check each
 * codeword by itself, and writes the results back at the same stride. Both directions derive the
 * number of codewords from the character count and the parity, so the two ends must agree on both
 * numbers. A codeword that cannot be decoded leaves its characters as they came, while the others
 * are still put right.
 */
#include "fast/interleaved_parity.h"

#include "fast/reed_solomon.h"

namespace {

// The characters of codeword `index` among `codewords`.
std::string DealtOut(std::string_view characters, std::size_t index, std::size_t codewords) {
  std::string symbols;
  // When the division leaves a remainder, the first codewords hold one character more: 10
  // characters in 3 codewords are dealt out as 4, 3 and 3.
  symbols.reserve(characters.size() / codewords + 1);
  for (std::size_t at = index; at < characters.size(); at += codewords) symbols.push_back(characters[at]);
  return symbols;
}

void GatherBack(std::string_view symbols, std::size_t index, std::size_t codewords, std::string& characters) {
  for (std::size_t j = 0; j < symbols.size(); ++j) characters[index + j * codewords] = symbols[j];
}

// Where in codeword `index` the character `erased` (of the characters, then of the parity) lies, as
// ReedSolomon::Correct counts: its data, then its parity; nothing when it lies in another codeword.
std::optional<std::size_t> ErasedSymbol(std::optional<std::size_t> erased, std::size_t characters, std::size_t dataSymbols,
                                        std::size_t index, std::size_t codewords) {
  if (!erased) return std::nullopt;
  const bool inData = *erased < characters;
  const std::size_t at = inData ? *erased : *erased - characters;
  if (at % codewords != index) return std::nullopt;
  // With 500 characters in 2 codewords, each has 250 data symbols. Erased position 503 is parity
  // character 3, which belongs to codeword 1 (3 mod 2) and is its symbol 250 + 1 = 251.
  return (inData ? 0 : dataSymbols) + at / codewords;
}

// Codeword `index` of `characters` decoded against its share of `parityCharacters`, the symbols put
// right in `symbols`: how many besides the erased one.
std::optional<std::size_t> CorrectCodeword(std::string_view characters, std::string_view parityCharacters, std::size_t parity,
                                           std::size_t index, std::optional<std::size_t> erased, std::string& symbols) {
  const std::size_t codewords = InterleavedCodewords(characters.size(), parity);
  symbols = DealtOut(characters, index, codewords);
  std::string check = DealtOut(parityCharacters, index, codewords);
  const std::size_t dataSymbols = symbols.size();
  const std::optional<std::size_t> at = ErasedSymbol(erased, characters.size(), dataSymbols, index, codewords);
  // Reads the erased symbol anew at each call, so that its values before and after the correction
  // can be compared.
  const auto symbol = [&] { return *at < dataSymbols ? symbols[*at] : check[*at - dataSymbols]; };
  const char before = at ? symbol() : '\0';
  std::optional<std::size_t> corrected = ReedSolomonFor(parity).Correct(symbols, check, at);
  // The erased symbol is taken off the count only when its value changed; one that happened to be
  // right already was no correction.
  if (corrected && at && symbol() != before) --*corrected;
  return corrected;
}

}  // namespace

std::size_t InterleavedCodewords(std::size_t characters, std::size_t parity) {
  const std::size_t room = ReedSolomon::kCodewordSymbols - parity;
  // Rounds up: with 32 parity symbols a codeword has room for 223 characters, so 223 need one
  // codeword and 224 need two. No characters give no codewords, and the loops below then do
  // nothing.
  return (characters + room - 1) / room;
}

std::string InterleavedParity(std::string_view characters, std::size_t parity) {
  const std::size_t codewords = InterleavedCodewords(characters.size(), parity);
  const ReedSolomon& coder = ReedSolomonFor(parity);
  std::string interleaved(codewords * parity, '\0');
  for (std::size_t i = 0; i < codewords; ++i) {
    std::string symbols;
    coder.AppendParity(DealtOut(characters, i, codewords), symbols);
    // Each codeword yields the same number of parity symbols, even when its data is one character
    // shorter, so the strided writes fill the whole string.
    GatherBack(symbols, i, codewords, interleaved);
  }
  return interleaved;
}

InterleavedOutcome CorrectInterleaved(std::string& characters, std::string_view parityCharacters, std::size_t parity,
                                      std::optional<std::size_t> erased) {
  InterleavedOutcome outcome{.codewords = InterleavedCodewords(characters.size(), parity), .corrected = 0, .uncorrectable = 0};
  std::string symbols;
  for (std::size_t i = 0; i < outcome.codewords; ++i) {
    const std::optional<std::size_t> corrected = CorrectCodeword(characters, parityCharacters, parity, i, erased, symbols);
    if (!corrected) {
      ++outcome.uncorrectable;
      continue;
    }
    outcome.corrected += *corrected;
    // Only the data symbols go back; the parity was corrected in a copy that is dropped.
    GatherBack(symbols, i, outcome.codewords, characters);
  }
  return outcome;
}

std::optional<std::size_t> CodewordCorrections(std::string_view characters, std::string_view parityCharacters,
                                               std::size_t parity, std::size_t index, std::optional<std::size_t> erased) {
  std::string symbols;
  return CorrectCodeword(characters, parityCharacters, parity, index, erased, symbols);
}
