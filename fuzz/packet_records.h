#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

// A run of packets as the fuzzer's bytes: each packet is one length byte, whose low four bits give
// 1 to 16 characters, then its characters. Reads of more than one packet's length are kept possible,
// since a read delivers whatever has arrived. A short last record keeps the characters there are.
std::vector<std::string> SplitRecords(std::span<const std::uint8_t> bytes);

// The inverse, for writing seeds from recorded packets of 1 to 16 characters.
std::string JoinRecords(const std::vector<std::string>& packets);

inline constexpr std::size_t kMaxRecordLength = 16;
