#include "fast/file_block_encoder.h"

#include <algorithm>

#include "fast/messages.h"

FileBlockEncoder::Encoded FileBlockEncoder::Encode(int slot, std::string_view block, int level) {
  if (level > 0) {
    std::string compressed = compressor_.Compress(block, level);
    if (compressed.size() < block.size()) {
      shrink_ = static_cast<double>(block.size()) / static_cast<double>(compressed.size());
      return {.message = EncodeDataHeader(slot, compressed.size(), true) + compressed, .body = compressed.size()};
    }
  }
  if (compressor_.open()) compressor_.Abandon();
  shrink_ = 1;
  return {.message = EncodeDataHeader(slot, block.size()) + std::string(block), .body = block.size()};
}

std::string FileBlockEncoder::Finish(int slot) {
  const std::string end = compressor_.End();
  return end.empty() ? std::string() : EncodeDataHeader(slot, end.size(), true) + end;
}

// The peer has a block's bytes only once all its message has come: a block that shrinks far less
// than the one before it would keep the file from growing there for as long as its message takes, so
// blocks grow to at most a few payloads' worth of bytes.
std::size_t FileBlockEncoder::BlockFor(std::size_t room) const {
  constexpr double kMostShrinkCounted = 8;
  const auto block = static_cast<std::size_t>(static_cast<double>(room) * std::min(shrink_, kMostShrinkCounted));
  return std::clamp<std::size_t>(block, 1, kMaxCompressedBlock);
}
