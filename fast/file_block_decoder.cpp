/*
 * Spends a download's size block by block: Open sets the budget, Take draws on it, and one failed
 * block shuts the decoder until the next Open.
 */
#include "fast/file_block_decoder.h"

#include <algorithm>

#include "fast/messages.h"

void FileBlockDecoder::Open(std::uint64_t size) {
  decompressor_.Reset();
  remaining_ = size;
  refused_ = false;
}

std::optional<std::string> FileBlockDecoder::Take(std::string body, bool compressed) {
  if (refused_) return std::nullopt;
  std::optional<std::string> bytes = std::move(body);
  if (compressed) {
    bytes = decompressor_.Decompress(*bytes, static_cast<std::size_t>(std::min<std::uint64_t>(remaining_, kMaxCompressedBlock)));
  } else {
    decompressor_.Reset();
  }
  if (!bytes) {
    refused_ = true;
    return std::nullopt;
  }
  // Stops at zero: a plain block longer than the rest would otherwise wrap the unsigned count into
  // a huge budget.
  remaining_ -= std::min<std::uint64_t>(remaining_, bytes->size());
  return bytes;
}
