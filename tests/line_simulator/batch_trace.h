#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

// The --trace file: one line per batch handed on, "NANOSECONDS DIRECTION HEX", e.g.
// "81234567890123 a->b 3841FF". Without a path it writes nothing.
class BatchTrace {
 public:
  // Throws std::runtime_error when the file cannot be made.
  explicit BatchTrace(const std::string& path);

  void Record(std::int64_t nanos, std::string_view direction, std::string_view bytes);

 private:
  std::ofstream file_;
};
