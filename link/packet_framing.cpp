#include "link/packet_framing.h"

#include "link/packet.h"

namespace {

// The length of the longest packet of this kind; a read shorter than it may still grow.
std::size_t LongestOfKind(char kind) {
  switch (kind) {
    case PacketKind::NickChunk:
    case PacketKind::MsgChunk:
    case PacketKind::NameChunk:
    case PacketKind::SizeHeader:
      return kMaxPacketLength;
    case PacketKind::CloseNotice:
      return 2;
    case PacketKind::Data1:
    case PacketKind::Data2:
    case PacketKind::Data3:
      return 1 + 2 * kMaxDataBytes;
    default:
      return 1;
  }
}

}  // namespace

bool MayAwaitRestOfPacket(std::string_view received) {
  return !received.empty() && received.size() < LongestOfKind(received.front());
}
