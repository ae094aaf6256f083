/*
 * Converts between a flat byte string and packets of 1 to 16 characters, so that fuzzer input and
 * recorded seeds share one form.
 */
#include "fuzz/packet_records.h"

#include <algorithm>
#include <stdexcept>

std::vector<std::string> SplitRecords(std::span<const std::uint8_t> bytes) {
  std::vector<std::string> packets;
  std::size_t at = 0;
  while (at < bytes.size()) {
    // Every byte value is a valid length: 37 gives 1 + 37 % 16 = 6 characters.
    const std::size_t wanted = 1 + (bytes[at++] % kMaxRecordLength);
    const std::size_t length = std::min(wanted, bytes.size() - at);
    if (length == 0) break;
    packets.emplace_back(reinterpret_cast<const char*>(bytes.data() + at), length);
    at += length;
  }
  return packets;
}

std::string JoinRecords(const std::vector<std::string>& packets) {
  std::string bytes;
  for (const std::string& packet : packets) {
    if (packet.empty() || packet.size() > kMaxRecordLength) throw std::invalid_argument("packet length");
    bytes += static_cast<char>(packet.size() - 1);
    bytes += packet;
  }
  return bytes;
}
