#include "fast/parity_choice.h"

#include <algorithm>
#include <cmath>

#include "fast/reed_solomon.h"

namespace {

// The measured share is uncertain and damage comes unevenly: the parity is chosen as for more.
constexpr double kMargin = 1.5;
// Codewords in a frame of the longest length: what one beyond its parity loses.
constexpr double kCodewordsPerFrame = 8;
// What a repair of such a frame costs besides its parity: its head, check, stuffing and delimiter.
constexpr double kRepairOverhead = 10;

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

// In codewords' worth of characters, per codeword sent. Where the ends repair, a codeword beyond the
// parity costs the repair, and one beyond the repair's parity as well the frame.
double Cost(double share, std::size_t parity, bool repair) {
  const double lost = parity == 0 ? 1 - std::exp(-share * static_cast<double>(ReedSolomon::kCodewordSymbols)) : BeyondParity(share, parity / 2);
  const double codeword = static_cast<double>(ReedSolomon::kCodewordSymbols);
  const double ownParity = static_cast<double>(parity) / codeword;
  if (!repair) return ownParity + kCodewordsPerFrame * lost;
  const std::size_t repairParity = RepairParityFor(parity);
  const double repairCost = (kCodewordsPerFrame * static_cast<double>(repairParity) + kRepairOverhead) / codeword;
  return ownParity + repairCost * lost + kCodewordsPerFrame * BeyondParity(share, repairParity / 2);
}

}  // namespace

std::size_t ParityFor(double damaged, bool repair) {
  if (damaged <= 0) return 0;
  const double share = kMargin * damaged;
  std::size_t best = 0;
  for (std::size_t parity = 2; parity <= ReedSolomon::kMostParity; parity += 2)
    if (Cost(share, parity, repair) < Cost(share, best, repair)) best = parity;
  return best;
}

std::size_t RepairParityFor(std::size_t firstParity) {
  return std::min(2 * firstParity + 4, ReedSolomon::kMostParity);
}
