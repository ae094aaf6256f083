/*
 * Writes each byte as two digits and a space, high half first, then drops the last space.
 */
#include "tests/fast/hex_bytes.h"

std::string Hex(std::string_view bytes) {
  std::string hex;
  for (const char c : bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    hex += kDigits[(static_cast<unsigned char>(c) >> 4) & 0xF];
    hex += kDigits[static_cast<unsigned char>(c) & 0xF];
    hex += ' ';
  }
  if (!hex.empty()) hex.pop_back();
  return hex;
}
