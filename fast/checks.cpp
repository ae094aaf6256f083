/*
 * Computes both checks with zlib's crc32_z, whose length is a size_t where crc32 takes a uInt.
 */
#include "fast/checks.h"

#include <zlib.h>

std::uint32_t Crc32(std::string_view data, std::uint32_t crc) {
  return static_cast<std::uint32_t>(crc32_z(crc, reinterpret_cast<const Bytef*>(data.data()), data.size()));
}

std::uint16_t HeaderCheck(std::string_view header) { return static_cast<std::uint16_t>(Crc32(header) & 0xFFFF); }
