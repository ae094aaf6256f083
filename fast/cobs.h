#pragma once

#include <optional>
#include <string>
#include <string_view>

// Consistent Overhead Byte Stuffing: the encoded form holds no zero byte, so a zero can end a frame
// and a receiver finds the next frame by itself after damage. The cost is one byte per 254.

// Appends the encoding of `data` to `out` (without a delimiter).
void CobsEncode(std::string_view data, std::string& out);

// The data `encoded` stands for; nothing when it cannot be the encoding of anything (a zero byte,
// or a block that runs past the end).
std::optional<std::string> CobsDecode(std::string_view encoded);

// The first `size` bytes (or fewer) that `encoded` stands for, as far as its blocks hold together up
// to them; what comes after them is not looked at.
std::string CobsDecodePrefix(std::string_view encoded, std::size_t size);

// The longest encoding of `size` bytes.
constexpr std::size_t CobsMaxEncodedSize(std::size_t size) { return size + size / 254 + 1; }
