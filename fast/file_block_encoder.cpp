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

std::size_t FileBlockEncoder::BlockFor(std::size_t room) const {
  const auto block = static_cast<std::size_t>(static_cast<double>(room) * shrink_);
  return std::clamp<std::size_t>(block, 1, kMaxCompressedBlock);
}
