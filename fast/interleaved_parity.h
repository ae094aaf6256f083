#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Reed-Solomon parity over characters dealt out in turn to m codewords (character i to codeword
// i mod m), m the fewest that hold them at 255 − r each; parity symbol j of codeword i is parity
// character j·m + i. A burst of up to m damaged characters costs each codeword one symbol at most.

std::size_t InterleavedCodewords(std::size_t characters, std::size_t parity);

// The m·r parity characters of `characters`, with r = `parity` (2 to 64, even).
std::string InterleavedParity(std::string_view characters, std::size_t parity);

struct InterleavedOutcome {
  std::size_t codewords = 0;
  std::size_t corrected = 0;  // characters put right
  std::size_t uncorrectable = 0;  // codewords with more damage than their parity puts right
};
// Puts `characters` right in place, as far as `parityCharacters` (as InterleavedParity wrote them
// for as many characters) can. A character known to be wrong, `erased` (counted over the characters,
// then the parity characters), costs its codeword one parity symbol instead of two, and does not
// count among those put right.
InterleavedOutcome CorrectInterleaved(std::string& characters, std::string_view parityCharacters, std::size_t parity,
                                      std::optional<std::size_t> erased = std::nullopt);
// How many symbols codeword `index` puts right, as CorrectInterleaved would, or nothing.
std::optional<std::size_t> CodewordCorrections(std::string_view characters, std::string_view parityCharacters,
                                               std::size_t parity, std::size_t index, std::optional<std::size_t> erased);
