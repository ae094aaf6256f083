#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "compression/block_compressor.h"
#include "compression/block_decompressor.h"

namespace {

std::string Text(std::size_t size) {
  const std::string line = "Dosya yollama tamam: rapor.txt isimli dosya başarıyla yollandı.\n";
  std::string text;
  while (text.size() < size) text += line + std::to_string(text.size()) + "\n";
  return text.substr(0, size);
}

std::string Random(std::size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (char& c : bytes) c = static_cast<char>(random() & 0xFF);
  return bytes;
}

// Each block decodes whole from its own compressed bytes, after those before it: nothing waits for
// the next block, and the frame's end decodes to nothing. A frame abandoned on both sides is followed
// by a new one.
TEST(BlockCodec, EveryBlockDecodesFromItsOwnBytesFrameAfterFrame) {
  for (const int level : {CompressionLevelFor(5'760), CompressionLevelFor(92'160), CompressionLevelFor(300'000)}) {
    BlockCompressor compressor;
    BlockDecompressor decompressor;
    const std::vector<std::string> blocks = {Text(10'000), Text(3'000), "x", Text(65'535)};
    for (const std::string& block : blocks) {
      const std::string compressed = compressor.Compress(block, level);
      EXPECT_TRUE(compressor.open());
      EXPECT_EQ(decompressor.Decompress(compressed, block.size()), block) << level;
    }
    EXPECT_LT(compressor.Compress(Text(20'000), level).size(), 20'000u / 3) << "the frame's history counts";
    compressor.Abandon();
    decompressor.Reset();
    EXPECT_FALSE(compressor.open());
    EXPECT_EQ(decompressor.Decompress(compressor.Compress(blocks[1], level), blocks[1].size()), blocks[1]);
    const std::string end = compressor.End();
    EXPECT_FALSE(end.empty());
    EXPECT_FALSE(compressor.open());
    EXPECT_EQ(decompressor.Decompress(end, 0), "");
    EXPECT_EQ(compressor.End(), "");
    // Frames follow one another.
    EXPECT_EQ(decompressor.Decompress(compressor.Compress("yeni", level) + compressor.End(), 4), "yeni");
  }
}

// A block that decodes to more than asked, whatever its compressed size, is refused, and so are
// bytes that are not a frame, a frame whose window is beyond the one a sender uses, and anything
// after a refusal until the frame is forgotten.
TEST(BlockCodec, WhatAHostilePeerSendsIsRefused) {
  BlockCompressor compressor;
  const std::string bomb = compressor.Compress(std::string(1'000'000, 'a'), CompressionLevelFor(5'760));
  ASSERT_LT(bomb.size(), 1'000u);
  struct Case {
    const char* what;
    std::string block;
    std::size_t most;
  };
  // Frame headers with no content size: the window descriptor gives 2^(10 + exponent), then one
  // raw block, the last, of the byte "x".
  const std::string magic = "\x28\xB5\x2F\xFD";
  const std::string rawX = std::string("\x09\x00\x00", 3) + "x";
  const std::vector<Case> refused = {
      {"a bomb", bomb, 65'535},
      {"one byte beyond", compressor.Compress("abcdef", 3), 5},
      {"not a frame", Random(500, 1), 65'535},
      {"a 2 MiB window", magic + std::string("\x00\x58", 2) + rawX, 65'535},
  };
  for (const Case& c : refused) {
    BlockDecompressor decompressor;
    EXPECT_FALSE(decompressor.Decompress(c.block, c.most)) << c.what;
  }
  BlockDecompressor decompressor;
  EXPECT_EQ(decompressor.Decompress(magic + std::string("\x00\x50", 2) + rawX, 1), "x") << "a 1 MiB window";
  EXPECT_FALSE(decompressor.Decompress(Random(100, 2), 65'535));
  decompressor.Reset();
  BlockCompressor fresh;
  EXPECT_EQ(decompressor.Decompress(fresh.Compress("tekrar", 3), 6), "tekrar");
}

// Bytes that do not shrink come out a little longer, never by much: the sender then sends them as
// they are.
TEST(BlockCodec, RandomBytesDoNotShrink) {
  BlockCompressor compressor;
  const std::string block = Random(2'000, 3);
  const std::string compressed = compressor.Compress(block, CompressionLevelFor(5'760));
  EXPECT_GE(compressed.size(), block.size());
  EXPECT_LT(compressed.size(), block.size() + 32);
}

}  // namespace
