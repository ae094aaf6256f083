/*
 * Writes each batch as one line of hex text to a file emptied at construction; with an empty path
 * the stream stays closed, and Record returns at once because of that.
 */
#include "tests/line_simulator/batch_trace.h"

#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "exchange/packet.h"

BatchTrace::BatchTrace(const std::string& path) {
  if (path.empty()) return;
  file_.open(path, std::ios::out | std::ios::trunc);
  if (!file_) throw std::runtime_error("cannot write the trace " + path + ": " + std::strerror(errno));
}

void BatchTrace::Record(std::int64_t nanos, std::string_view direction, std::string_view bytes) {
  if (!file_.is_open()) return;
  std::string hex;
  hex.reserve(2 * bytes.size());
  for (const char byte : bytes) hex += ByteToHex(static_cast<std::uint8_t>(byte));
  file_ << nanos << ' ' << direction << ' ' << hex << '\n';
}
