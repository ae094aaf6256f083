/*
 * Fills a string from a generator the caller seeds, so equal seeds repeat equal bytes.
 */
#include "tests/fast/random_bytes.h"

#include <random>

std::string RandomBytes(std::size_t size, std::uint64_t seed) {
  std::mt19937_64 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}
