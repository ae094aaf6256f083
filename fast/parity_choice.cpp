#include "fast/parity_choice.h"

#include <cmath>

#include "fast/reed_solomon.h"

namespace {

// The measured share is uncertain and damage comes unevenly: the parity is chosen as for more.
constexpr double kMargin = 1.5;
// Codewords in a frame of the longest length: what one beyond its parity loses.
constexpr double kCodewordsPerFrame = 8;

// The chance that more than `correctable` of a codeword's characters are damaged, each with `share`.
double BeyondParity(double share, std::size_t correctable) {
  const double expected = share * static_cast<double>(ReedSolomon::kCodewordSymbols);
  double term = std::exp(-expected);
  double within = 0;
  for (std::size_t k = 0; k <= correctable; ++k) {
    within += term;
    term *= expected / static_cast<double>(k + 1);
  }
  return within >= 1 ? 0 : 1 - within;
}

double Cost(double share, std::size_t parity) {
  const double lost = parity == 0 ? 1 - std::exp(-share * static_cast<double>(ReedSolomon::kCodewordSymbols)) : BeyondParity(share, parity / 2);
  return static_cast<double>(parity) / static_cast<double>(ReedSolomon::kCodewordSymbols) + kCodewordsPerFrame * lost;
}

}  // namespace

std::size_t ParityFor(double damaged) {
  if (damaged <= 0) return 0;
  const double share = kMargin * damaged;
  std::size_t best = 0;
  for (std::size_t parity = 2; parity <= ReedSolomon::kMostParity; parity += 2)
    if (Cost(share, parity) < Cost(share, best)) best = parity;
  return best;
}
