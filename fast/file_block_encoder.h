#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "compression/block_compressor.h"

// How one upload's blocks are compressed. Each block is compressed as the next part of the file's
// zstd frame and goes so when that makes it smaller; otherwise it goes as it is, and the frame is
// dropped: the next compressed block begins a new one, as the peer expects after a plain block.
class FileBlockEncoder {
 public:
  // The compressed body of `block` at `level`, when it is shorter than the block; nothing when it is
  // not, or when `level` is 0.
  std::optional<std::string> Compress(std::string_view block, int level);
  // The compressed body that ends the file's frame; empty when no frame is open.
  std::string Finish() { return compressor_.End(); }
  // How many bytes of the file the next block takes so that its message fills about `room` bytes
  // of the stream, by how much the last block shrank.
  std::size_t BlockFor(std::size_t room) const;

 private:
  BlockCompressor compressor_;
  double shrink_ = 1;  // the last block's bytes over its message body's
};
