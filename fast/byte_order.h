#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Big-endian (network order) integers in byte strings, as every field of the fast mode is sent.

inline void AppendBigEndian(std::string& out, std::uint64_t value, std::size_t bytes) {
  for (std::size_t i = bytes; i-- > 0;) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The `bytes` bytes from `at`; the caller has checked that they are there.
inline std::uint64_t ReadBigEndian(std::string_view in, std::size_t at, std::size_t bytes) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < bytes; ++i) value = (value << 8) | static_cast<unsigned char>(in[at + i]);
  return value;
}
