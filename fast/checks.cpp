#include "fast/checks.h"

#include <zlib.h>

namespace {

constexpr std::uint32_t kReflectedPolynomial = 0xEDB88320;
constexpr std::size_t kCrcBytes = 4;

// The CRC register after one more bit has gone through it.
constexpr std::uint32_t ShiftOneBit(std::uint32_t crc) { return (crc >> 1) ^ ((crc & 1) != 0 ? kReflectedPolynomial : 0); }

std::uint32_t StoredCrc(std::string_view frame) {
  std::uint32_t stored = 0;
  for (const char c : frame.substr(frame.size() - kCrcBytes)) stored = stored << 8 | static_cast<unsigned char>(c);
  return stored;
}

}  // namespace

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(data.data()), data.size()));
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
