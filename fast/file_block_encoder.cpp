#include "fast/file_block_encoder.h"

#include <algorithm>

#include "fast/messages.h"

std::optional<std::string> FileBlockEncoder::Compress(std::string_view block, int level) {
  if (level > 0) {
    std::string compressed = compressor_.Compress(block, level);
    if (compressed.size() < block.size()) {
      shrink_ = static_cast<double>(block.size()) / static_cast<double>(compressed.size());
      return compressed;
    }
  }
  if (compressor_.open()) compressor_.Abandon();
  shrink_ = 1;
  return std::nullopt;
}

// The peer has a block's bytes only once all its message has come: a block that shrinks far less
// than the one before it would keep the file from growing there for as long as its message takes, so
// blocks grow to at most a few payloads' worth of bytes.
std::size_t FileBlockEncoder::BlockFor(std::size_t room) const {
  constexpr double kMostShrinkCounted = 8;
  const auto block = static_cast<std::size_t>(static_cast<double>(room) * std::min(shrink_, kMostShrinkCounted));
  return std::clamp<std::size_t>(block, 1, kMaxCompressedBlock);
}
