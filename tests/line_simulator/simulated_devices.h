#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "posix/unique_fd.h"

// The simulator's devices opened and driven as programs drive them, for the tests of the built
// simulator.

UniqueFd OpenDevice(const std::filesystem::path& link);

// Writes all of `bytes`; a failed write fails the test.
void Write(const UniqueFd& device, const std::string& bytes);

struct Received {
  std::string bytes;
  std::vector<std::chrono::steady_clock::time_point> at;  // when each byte was read
};

// Reads until `count` bytes have come, or nothing has come for `quiet`.
Received Read(const UniqueFd& device, std::size_t count, std::chrono::milliseconds quiet);

// The line starts when the simulator has seen both devices open; until then characters are lost,
// so a marker is sent until one gets through, and whatever else of it comes is read away.
bool AwaitTheLine(const UniqueFd& from, const UniqueFd& to);

// A count from the simulator's closing statistics, e.g. Count(errors, "a->b", "lost"); -1 if absent.
long Count(const std::string& errors, const std::string& direction, const std::string& what);
