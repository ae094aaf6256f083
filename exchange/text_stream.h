#pragma once

#include <cstddef>
#include <string>

class SerialLink;

// An outgoing text sent in chunks of up to seven characters, one per turn, closed by a TextEnd.
// Positions are 1-based; the stream is complete when pos equals end. `end` is a size_t, so a stream
// carries a text of any length.
struct TextStream {
  bool sending = false;
  std::string text;
  std::size_t pos = 1;
  std::size_t end = 1;
};

// Sets the text and rewinds the stream without raising `sending`.
void LoadStream(TextStream& stream, std::string text);
// Loads the text and raises `sending`. A stream still sending is overwritten: the peer then receives
// the part already sent followed by the whole new text, as one text.
void StartStream(TextStream& stream, std::string text);

// Writes the stream's next packet: a chunk of kind `kind` (left in txPacket), or "4" when nothing is
// left, which ends the stream. Returns true when it wrote the "4".
bool SendNextChunk(TextStream& stream, char kind, std::string& txPacket, SerialLink& link);
