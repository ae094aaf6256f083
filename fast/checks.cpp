#include "fast/checks.h"

#include <array>

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320;
constexpr std::size_t kCrcBytes = 4;

// The CRC register after one more bit has gone through it.
constexpr std::uint32_t ShiftOneBit(std::uint32_t crc) { return (crc >> 1) ^ ((crc & 1) != 0 ? kReflectedPolynomial : 0); }

// The register after each byte value, so that the CRC takes eight bits at a time. Hand-written because
// the engine stays on the standard library alone.
constexpr std::array<std::uint32_t, 256> kByteTable = [] {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t byte = 0; byte < table.size(); ++byte) {
    std::uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = ShiftOneBit(crc);
    table[byte] = crc;
  }
  return table;
}();

std::uint32_t StoredCrc(std::string_view frame) {
  std::uint32_t stored = 0;
  for (const char c : frame.substr(frame.size() - kCrcBytes)) stored = stored << 8 | static_cast<unsigned char>(c);
  return stored;
}

}  // namespace

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  crc = ~crc;
  for (const char c : data) crc = (crc >> 8) ^ kByteTable[(crc ^ static_cast<unsigned char>(c)) & 0xFF];
  return ~crc;
}

std::uint16_t HeaderCheck(std::string_view header) { return static_cast<std::uint16_t>(Crc32(header) & 0xFFFF); }

bool RepairOneBit(std::string& frame) {
  if (frame.size() <= kCrcBytes) return false;
  const std::size_t dataBits = 8 * (frame.size() - kCrcBytes);
  const std::uint32_t syndrome = Crc32(std::string_view(frame).substr(0, frame.size() - kCrcBytes)) ^ StoredCrc(frame);
  // No error, or one in the stored CRC itself: the data are right.
  if ((syndrome & (syndrome - 1)) == 0) return true;
  // A flipped data bit k (bits counted from the least significant of byte 0, as the reflected CRC takes
  // them) changes the CRC by the register a lone 1 leaves after the dataBits - k - 1 bits that follow.
  std::uint32_t effect = kReflectedPolynomial;
  for (std::size_t k = dataBits; k-- > 0;) {
    if (effect == syndrome) {
      frame[k / 8] = static_cast<char>(frame[k / 8] ^ (1 << (k % 8)));
      return true;
    }
    effect = ShiftOneBit(effect);
  }
  return false;
}
