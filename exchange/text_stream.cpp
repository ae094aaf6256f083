/*
 * Cuts a loaded text into packets, one per SendNextChunk call, with `pos` carrying the progress
 * between calls until it meets `end`.
 */
#include "exchange/text_stream.h"

#include <utility>

#include "exchange/packet.h"
#include "ports/serial_link.h"

void LoadStream(TextStream& stream, std::string text) {
  // Taken before the move, which leaves `text` unspecified; "abc" gives 4, an empty text 1, so its
  // first send is the end packet.
  stream.end = text.size() + 1;
  stream.text = std::move(text);
  stream.pos = 1;
}

void StartStream(TextStream& stream, std::string text) {
  LoadStream(stream, std::move(text));
  stream.sending = true;
}

bool SendNextChunk(TextStream& stream, char kind, std::string& txPacket, SerialLink& link) {
  txPacket.clear();
  if (stream.end == stream.pos) {
    link.Write(std::string_view(&PacketKind::TextEnd, 1));
    stream.sending = false;
    return true;
  }
  const std::size_t count = std::min(stream.end - stream.pos, kMaxChunkText);
  txPacket += kind;
  txPacket.append(stream.text, stream.pos - 1, count);
  stream.pos += count;
  link.Write(txPacket);
  return false;
}
