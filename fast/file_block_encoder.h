#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "compression/block_compressor.h"

// How one upload's bytes become data messages. Each block is compressed as the next part of the
// file's zstd frame and goes so when that makes it smaller; otherwise it goes as it is, and the frame
// is dropped: the next compressed block begins a new one, as the peer expects after a plain block.
class FileBlockEncoder {
 public:
  struct Encoded {
    std::string message;    // header and body
    std::size_t body = 0;   // the body's bytes on the stream
  };

  // The data message of `slot` for `block`: compressed at `level` when that is smaller, plain when
  // not or when `level` is 0. `block` holds 1 to kMaxMessageBody bytes.
  Encoded Encode(int slot, std::string_view block, int level);
  // The compressed message that ends the file's frame, or nothing when no frame is open.
  std::string Finish(int slot);
  // How many bytes of the file the next block takes so that its message fills about `room` bytes
  // of the stream, by how much the last block shrank.
  std::size_t BlockFor(std::size_t room) const;

 private:
  BlockCompressor compressor_;
  double shrink_ = 1;  // the last block's bytes over its message body's
};
