#include "fast/cobs.h"

namespace {

constexpr unsigned char kFullBlock = 0xFF;  // a code byte for 254 data bytes and no zero after them

}  // namespace

void CobsEncode(std::string_view data, std::string& out) {
  std::size_t codeAt = out.size();
  out.push_back('\0');
  unsigned char code = 1;
  for (const char c : data) {
    if (c != '\0') {
      out.push_back(c);
      ++code;
    }
    if (c == '\0' || code == kFullBlock) {
      out[codeAt] = static_cast<char>(code);
      codeAt = out.size();
      out.push_back('\0');
      code = 1;
    }
  }
  out[codeAt] = static_cast<char>(code);
}

namespace {

// Appends what `encoded` stands for to `out`, block by block, until `out` holds `enough` bytes or the
// encoding ends; false when a block does not hold together (a zero byte in it, or it runs past the end).
bool DecodeBlocks(std::string_view encoded, std::size_t enough, std::string& out) {
  std::size_t at = 0;
  while (at < encoded.size() && out.size() < enough) {
    const auto code = static_cast<unsigned char>(encoded[at]);
    if (code == 0 || at + code > encoded.size()) return false;
    const std::string_view block = encoded.substr(at + 1, code - 1u);
    if (block.find('\0') != std::string_view::npos) return false;
    out.append(block);
    at += code;
    // A short block stands for its bytes and a zero, except at the very end, where the zero is the
    // one the encoder added in front of the data's end.
    if (code != kFullBlock && at < encoded.size()) out.push_back('\0');
  }
  return true;
}

}  // namespace

std::optional<std::string> CobsDecode(std::string_view encoded) {
  std::string out;
  out.reserve(encoded.size());
  if (!DecodeBlocks(encoded, std::string_view::npos, out)) return std::nullopt;
  return out;
}

std::string CobsDecodePrefix(std::string_view encoded, std::size_t size) {
  std::string out;
  DecodeBlocks(encoded, size, out);
  if (out.size() > size) out.resize(size);
  return out;
}
