#include "fast/interleaved_parity.h"

#include "fast/reed_solomon.h"

namespace {

// The characters of codeword `index` among `codewords`.
std::string DealtOut(std::string_view characters, std::size_t index, std::size_t codewords) {
  std::string symbols;
  for (std::size_t at = index; at < characters.size(); at += codewords) symbols.push_back(characters[at]);
  return symbols;
}

void GatherBack(std::string_view symbols, std::size_t index, std::size_t codewords, std::string& characters) {
  for (std::size_t j = 0; j < symbols.size(); ++j) characters[index + j * codewords] = symbols[j];
}

}  // namespace

std::size_t InterleavedCodewords(std::size_t characters, std::size_t parity) {
  const std::size_t room = ReedSolomon::kCodewordSymbols - parity;
  return (characters + room - 1) / room;
}

std::string InterleavedParity(std::string_view characters, std::size_t parity) {
  const std::size_t codewords = InterleavedCodewords(characters.size(), parity);
  const ReedSolomon& coder = ReedSolomonFor(parity);
  std::string interleaved(codewords * parity, '\0');
  for (std::size_t i = 0; i < codewords; ++i) {
    std::string symbols;
    coder.AppendParity(DealtOut(characters, i, codewords), symbols);
    GatherBack(symbols, i, codewords, interleaved);
  }
  return interleaved;
}

InterleavedOutcome CorrectInterleaved(std::string& characters, std::string_view parityCharacters, std::size_t parity) {
  InterleavedOutcome outcome{.codewords = InterleavedCodewords(characters.size(), parity), .corrected = 0, .uncorrectable = 0};
  const ReedSolomon& coder = ReedSolomonFor(parity);
  for (std::size_t i = 0; i < outcome.codewords; ++i) {
    std::string symbols = DealtOut(characters, i, outcome.codewords);
    std::string check = DealtOut(parityCharacters, i, outcome.codewords);
    const std::optional<std::size_t> corrected = coder.Correct(symbols, check);
    if (!corrected) {
      ++outcome.uncorrectable;
      continue;
    }
    outcome.corrected += *corrected;
    GatherBack(symbols, i, outcome.codewords, characters);
  }
  return outcome;
}
