#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "posix/unique_fd.h"

// A pseudo-terminal pair in raw mode: what one side writes reaches the other unchanged.
struct RawPty {
  UniqueFd master;
  UniqueFd slave;
  std::string slavePath;
};

// Throws std::system_error when the pair cannot be made.
RawPty OpenRawPty();

// Blocking helpers for the benchmark peers; false when the other side has gone.
bool WriteAll(int fd, std::string_view bytes);
bool ReadExactly(int fd, char* into, std::size_t count);
