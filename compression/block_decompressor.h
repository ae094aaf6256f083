#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The receiving side of a file's zstd frames (RFC 8878): the compressed blocks in the order they were
// sent, frames back to back. What a hostile peer sends costs bounded memory: a window above
// BlockCompressor::kWindowLog is refused, and so is a block that decodes to more than asked for.
class BlockDecompressor {
 public:
  BlockDecompressor();
  ~BlockDecompressor();
  BlockDecompressor(BlockDecompressor&&) noexcept;
  BlockDecompressor& operator=(BlockDecompressor&&) noexcept;

  // The bytes `block` decodes to, after the blocks before it; nothing when it is not part of a valid
  // frame or would decode to more than `most` bytes. After nothing, only Reset makes it usable again.
  std::optional<std::string> Decompress(std::string_view block, std::size_t most);
  // Forgets the frame in progress: the next block begins a new one.
  void Reset();

 private:
  struct Context;
  std::unique_ptr<Context> context_;
};
