#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Bytes written without a zero at a cost fixed by their count alone: each run of up to 254 bytes is
// led by a non-zero value that does not occur in it (of 255 there always is one), and its zeros are
// written as that value. Unlike stuffing, a damaged character changes no length and no other
// character; at worst, a damaged leading value misplaces the zeros of its own run.

inline constexpr std::size_t kZeroFreeRun = 254;

constexpr std::size_t ZeroFreeSize(std::size_t size) { return size + (size + kZeroFreeRun - 1) / kZeroFreeRun; }

// Appends the zero-free form of `data` to `out`.
void ZeroFreeEncode(std::string_view data, std::string& out);
// The data that `encoded` (ZeroFreeSize of it long) stands for.
std::string ZeroFreeDecode(std::string_view encoded);
