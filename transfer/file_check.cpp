/*
 * Extends a running byte count and zlib CRC-32, so a file is checked piecewise.
 */
#include "transfer/file_check.h"

#include <zlib.h>

void AddToCheck(FileCheck& check, std::string_view bytes) {
  check.length += bytes.size();
  check.crc32 = static_cast<std::uint32_t>(
      crc32_z(check.crc32, reinterpret_cast<const Bytef*>(bytes.data()), bytes.size()));
}
