/*
 * Sends generated files to the program over a PeerLine and checks the copies it stored. Both sides
 * compute each byte from its index. Both public senders share one routine, which takes the
 * announced size and the real size separately.
 */
#include "tests/faults/file_sender.h"

#include <algorithm>
#include <fstream>

#include "exchange/packet.h"
#include "tests/faults/peer_line.h"

// Takes bits 11 to 18 of the 64-bit product: byte 0 is 0, byte 1 is 239.
std::uint8_t FileByte(std::uint64_t index) {
  return static_cast<std::uint8_t>((index * 2654435761u) >> 11);
}

// A longer file fails inside the loop, a shorter one at the final comparison. A file that cannot
// be opened reads as empty, so it passes for a count of 0.
bool HoldsSentBytes(const std::filesystem::path& file, std::uint64_t count) {
  std::ifstream in(file, std::ios::binary);
  std::uint64_t index = 0;
  for (char byte = 0; in.get(byte); ++index) {
    if (index >= count || static_cast<std::uint8_t>(byte) != FileByte(index)) return false;
  }
  return index == count;
}

namespace {

void SendAndAwait(PeerLine& line, std::string_view packet) {
  line.Send(packet);
  line.Answer();
}

// Empty text sends no chunk, only the end packet.
void SendText(PeerLine& line, char kind, const std::string& text) {
  for (std::size_t at = 0; at < text.size(); at += kMaxChunkText) {
    SendAndAwait(line, kind + text.substr(at, kMaxChunkText));
  }
  SendAndAwait(line, std::string(1, PacketKind::TextEnd));
}

bool SendAnnounced(PeerLine& line, const std::string& name, std::uint64_t announced, std::uint64_t size,
                   const std::function<bool(std::uint64_t)>& goOn) {
  SendAndAwait(line, EncodeSizeHeader(announced));
  SendText(line, PacketKind::NameChunk, name);
  std::string packet;
  // The real size alone decides how much goes out; `announced` appears only in the header.
  for (std::uint64_t sent = 0; sent < size;) {
    const std::uint64_t count = std::min<std::uint64_t>(kMaxDataBytes, size - sent);
    packet.assign(1, PacketKind::Data1);
    for (std::uint64_t i = 0; i < count; ++i) packet += ByteToHex(FileByte(sent + i));
    SendAndAwait(line, packet);
    sent += count;
    if (goOn && !goOn(sent)) return false;
  }
  SendAndAwait(line, "51");
  return true;
}

}  // namespace

bool SendFile(PeerLine& line, const std::string& name, std::uint64_t size,
              const std::function<bool(std::uint64_t)>& goOn) {
  return SendAnnounced(line, name, size, size, goOn);
}

void SendGrownFile(PeerLine& line, const std::string& name, std::uint64_t announced, std::uint64_t size) {
  SendAnnounced(line, name, announced, size, {});
}
