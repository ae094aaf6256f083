#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

// The compressing side of one file's zstd frame (RFC 8878), block by block. Each block is flushed,
// so the peer decodes all of it from what the block gave, and nothing of a file waits for the next.
// A frame begins with the first block after the compressor was made or abandoned, and its window is
// at most kWindowLog, the most a receiver decodes.
class BlockCompressor {
 public:
  static constexpr int kWindowLog = 20;  // 1 MiB

  BlockCompressor();
  ~BlockCompressor();
  BlockCompressor(BlockCompressor&&) noexcept;
  BlockCompressor& operator=(BlockCompressor&&) noexcept;

  // The frame's bytes that carry `block`, starting the frame at `level` when none is open.
  std::string Compress(std::string_view block, int level);
  // The bytes that end the open frame; empty when none is open.
  std::string End();
  // Drops the open frame: its receiver is told otherwise (a block sent as it is), and the next
  // block begins a new one.
  void Abandon();
  bool open() const { return open_; }

 private:
  struct Context;
  std::unique_ptr<Context> context_;
  bool open_ = false;
};

// A level whose compressor keeps far ahead of a line carrying `charactersPerSecond`, even when each
// character stands for many bytes of a file that shrinks well: the strongest on slow lines, faster
// ones as the line's rate grows.
int CompressionLevelFor(int charactersPerSecond);
