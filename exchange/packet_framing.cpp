#include "exchange/packet_framing.h"

#include "exchange/packet.h"

namespace {

constexpr std::size_t kLongestData = 1 + 2 * kMaxDataBytes;

bool IsDataKind(char kind) { return kind >= PacketKind::Data1 && kind <= PacketKind::Data3; }

// The length the front packet has once it is whole.
std::size_t WholeLength(char kind) {
  switch (kind) {
    case PacketKind::TypingNotice:
    case PacketKind::TextEnd:
    case PacketKind::Idle:
      return 1;
    case PacketKind::CloseNotice:
      return 2;
    default:
      return IsDataKind(kind) ? kLongestData : kMaxPacketLength;
  }
}

}  // namespace

std::size_t CertainPacketLength(std::string_view pending) {
  if (pending.empty()) return 0;
  const std::size_t whole = WholeLength(pending.front());
  if (pending.size() < whole) return 0;
  // An eighth character may be the rest of a data packet that is too long, or the start of the next
  // packet; a ninth cannot belong to the first.
  const bool oneMore = IsDataKind(pending.front()) && pending.size() == kMaxPacketLength;
  return oneMore ? 0 : whole;
}

std::size_t QuietPacketLength(std::string_view pending) {
  if (const std::size_t certain = CertainPacketLength(pending); certain != 0) return certain;
  return pending.size();
}
