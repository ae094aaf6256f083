#include "exchange/packet_framing.h"

#include <algorithm>

#include "exchange/packet.h"

namespace {

constexpr std::size_t kLongestData = 1 + 2 * kMaxDataBytes;

bool IsDataKind(char kind) { return kind >= PacketKind::Data1 && kind <= PacketKind::Data3; }

std::size_t DataLength(char kind, const ExpectedDataBytes& expected) {
  const std::size_t bytes = expected[static_cast<std::size_t>(kind - PacketKind::Data1)];
  return bytes == 0 ? kLongestData : 1 + 2 * std::min(bytes, kMaxDataBytes);
}

// The length the front packet has once it is whole.
std::size_t WholeLength(char kind, const ExpectedDataBytes& expected) {
  switch (kind) {
    case PacketKind::TypingNotice:
    case PacketKind::TextEnd:
    case PacketKind::Idle:
      return 1;
    case PacketKind::CloseNotice:
      return 2;
    default:
      return IsDataKind(kind) ? DataLength(kind, expected) : kMaxPacketLength;
  }
}

}  // namespace

std::size_t CertainPacketLength(std::string_view pending, const ExpectedDataBytes& expected) {
  if (pending.empty()) return 0;
  const std::size_t whole = WholeLength(pending.front(), expected);
  return pending.size() >= whole ? whole : 0;
}

std::size_t QuietPacketLength(std::string_view pending, const ExpectedDataBytes& expected) {
  if (const std::size_t certain = CertainPacketLength(pending, expected); certain != 0) return certain;
  if (!IsDataKind(pending.front())) return pending.size();
  // 1, 2 or 3 bytes: 3, 5 or 7 characters.
  const std::size_t wholeBytes = (pending.size() - 1) / 2;
  return wholeBytes == 0 ? pending.size() : 1 + 2 * wholeBytes;
}
