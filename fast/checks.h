#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// CRC-32 (ISO-HDLC, as in zip, PNG and Ethernet) of `data`, continued from `crc` for data given in
// pieces; start with 0.
std::uint32_t Crc32(std::string_view data, std::uint32_t crc = 0);

// The 16-bit check of a frame header: the low 16 bits of its CRC-32. Over the 6 bytes of a header it
// catches every error of up to three flipped bits.
std::uint16_t HeaderCheck(std::string_view header);

// Repairs `frame`, whose last 4 bytes are meant to be the big-endian CRC-32 of the rest, when exactly
// one bit is wrong: the CRC-32 tells apart every one-bit error in frames of up to 11,450 bytes and
// never takes a two-bit error for one (its Hamming distance is 4 there). True when the frame now
// checks (it already did, or one bit was put right).
bool RepairOneBit(std::string& frame);
