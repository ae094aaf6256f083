#pragma once

#include <cstdint>
#include <string_view>

// CRC-32 (ISO-HDLC, as in zip, PNG and Ethernet) of `data`, continued from `crc` for data given in
// pieces; start with 0.
std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0);

// The 16-bit check of a frame header: the low 16 bits of its CRC-32. Over the 6 bytes of a header it
// catches every error of up to three flipped bits.
std::uint16_t HeaderCheck(std::string_view header);
