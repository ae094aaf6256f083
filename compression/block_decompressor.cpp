/*
 * Decodes zstd blocks through one streaming context that keeps the frame's history between calls,
 * so each block must follow the one before it.
 */
#include "compression/block_decompressor.h"

#include <zstd.h>

#include <new>

#include "compression/block_compressor.h"

struct BlockDecompressor::Context {
  ZSTD_DCtx* zstd = ZSTD_createDCtx();
  ~Context() { ZSTD_freeDCtx(zstd); }
};

BlockDecompressor::BlockDecompressor() : context_(std::make_unique<Context>()) {
  if (context_->zstd == nullptr) throw std::bad_alloc();
  ZSTD_DCtx_setParameter(context_->zstd, ZSTD_d_windowLogMax, BlockCompressor::kWindowLog);
}

BlockDecompressor::~BlockDecompressor() = default;
BlockDecompressor::BlockDecompressor(BlockDecompressor&&) noexcept = default;
BlockDecompressor& BlockDecompressor::operator=(BlockDecompressor&&) noexcept = default;

// The output has room for one byte beyond `most`: a block that fills it decodes to too much.
std::optional<std::string> BlockDecompressor::Decompress(std::string_view block, std::size_t most) {
  std::string out(most + 1, '\0');
  ZSTD_inBuffer in{block.data(), block.size(), 0};
  ZSTD_outBuffer output{out.data(), out.size(), 0};
  for (;;) {
    const std::size_t result = ZSTD_decompressStream(context_->zstd, &output, &in);
    // With most = 4 the buffer holds 5: four decoded bytes pass, a fifth is refused. Past this
    // check the output still has room, so spent input means nothing is left to flush.
    if (ZSTD_isError(result) || output.pos > most) return std::nullopt;
    if (in.pos == in.size && output.pos < output.size) break;
  }
  out.resize(output.pos);
  return out;
}

// Resets the session only, so the window limit set in the constructor stays.
void BlockDecompressor::Reset() { ZSTD_DCtx_reset(context_->zstd, ZSTD_reset_session_only); }
