#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// `size` random bytes.
std::string RandomBytes(std::size_t size, std::uint64_t seed);
