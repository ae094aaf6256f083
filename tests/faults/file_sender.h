#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

class PeerLine;

// The bytes every sent file is made of: byte i of a file is FileByte(i), so a receiver's copy is
// checked without holding the file.
std::uint8_t FileByte(std::uint64_t index);
// True when `file` holds exactly the first `count` bytes of a sent file, and nothing more.
bool HoldsSentBytes(const std::filesystem::path& file, std::uint64_t count);

// Sends a file of `size` bytes to the program through upload slot 1, as a conforming peer does: size
// header, name, end of text, data packets of 3 bytes (the last one shorter), close notice. Every
// packet waits for the program's answer. After each answered data packet `goOn(bytesAnswered)` may
// stop the sending, before the close notice; returns whether the whole file went out.
bool SendFile(PeerLine& line, const std::string& name, std::uint64_t size,
              const std::function<bool(std::uint64_t)>& goOn = {});

// As SendFile, for a file that grew from `announced` to `size` bytes while it was sent: announced as
// it was when opened, sent as a sender that reads to the end sends it.
void SendGrownFile(PeerLine& line, const std::string& name, std::uint64_t announced, std::uint64_t size);
