#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>

#include "compression/block_decompressor.h"

// What one download's data messages give of its file. The compressed blocks of a file are its zstd
// frames in order; a plain block ends the frame in progress, and the next compressed block begins a
// new one. However the peer's blocks are made, each decodes to no more than a plain message carries
// and all of them to no more than the announced size.
class FileBlockDecoder {
 public:
  static constexpr std::uint64_t kUnknownSize = std::numeric_limits<std::uint64_t>::max();

  // A file from its first byte on, or one taken on after the legacy exchange, whose size is not known.
  void Open(std::uint64_t size = kUnknownSize);
  // The file's bytes that `body` carries, or nothing when it is refused: a compressed block that does
  // not decode or decodes to more than its share, and after that every block until the next Open.
  std::optional<std::string> Take(std::string body, bool compressed);
  // Refuses the blocks from now until the next Open.
  void Refuse() { refused_ = true; }

 private:
  BlockDecompressor decompressor_;
  std::uint64_t remaining_ = kUnknownSize;
  bool refused_ = false;
};
