#include "compression/block_compressor.h"

#include <zstd.h>

#include <stdexcept>

namespace {

// Above the fast levels, search tables of this size keep a compressor's memory to a few MiB at
// nearly the strength of the level's own: three uploads hold three.
constexpr int kSearchLog = 18;
constexpr int kFastestSearchingLevel = 4;

void Check(std::size_t result, const char* what) {
  if (ZSTD_isError(result)) throw std::logic_error(std::string("zstd: ") + what + ": " + ZSTD_getErrorName(result));
}

// Compresses all of `block` and writes out what the compressor holds, to a flush or to the frame's end.
std::string Run(ZSTD_CCtx* zstd, std::string_view block, ZSTD_EndDirective how) {
  std::string out(ZSTD_compressBound(block.size()), '\0');
  ZSTD_inBuffer in{block.data(), block.size(), 0};
  ZSTD_outBuffer output{out.data(), out.size(), 0};
  for (;;) {
    const std::size_t left = ZSTD_compressStream2(zstd, &output, &in, how);
    Check(left, how == ZSTD_e_end ? "ending the frame" : "compressing");
    if (left == 0) break;
    out.resize(out.size() + left);
    output = {out.data(), out.size(), output.pos};
  }
  out.resize(output.pos);
  return out;
}

}  // namespace

struct BlockCompressor::Context {
  ZSTD_CCtx* zstd = ZSTD_createCCtx();
  ~Context() { ZSTD_freeCCtx(zstd); }
};

BlockCompressor::BlockCompressor() : context_(std::make_unique<Context>()) {
  if (context_->zstd == nullptr) throw std::bad_alloc();
}

BlockCompressor::~BlockCompressor() = default;
BlockCompressor::BlockCompressor(BlockCompressor&&) noexcept = default;
BlockCompressor& BlockCompressor::operator=(BlockCompressor&&) noexcept = default;

std::string BlockCompressor::Compress(std::string_view block, int level) {
  ZSTD_CCtx* zstd = context_->zstd;
  if (!open_) {
    Check(ZSTD_CCtx_setParameter(zstd, ZSTD_c_compressionLevel, level), "level");
    Check(ZSTD_CCtx_setParameter(zstd, ZSTD_c_windowLog, kWindowLog), "window");
    const int searchLog = level >= kFastestSearchingLevel ? kSearchLog : 0;  // 0: the level's own
    Check(ZSTD_CCtx_setParameter(zstd, ZSTD_c_hashLog, searchLog), "hash table");
    Check(ZSTD_CCtx_setParameter(zstd, ZSTD_c_chainLog, searchLog), "chain table");
    open_ = true;
  }
  return Run(zstd, block, ZSTD_e_flush);
}

std::string BlockCompressor::End() {
  if (!open_) return {};
  open_ = false;
  return Run(context_->zstd, {}, ZSTD_e_end);
}

void BlockCompressor::Abandon() {
  open_ = false;
  Check(ZSTD_CCtx_reset(context_->zstd, ZSTD_reset_session_only), "abandoning the frame");
}

// At 57600 baud a file that shrinks five times asks 30 KB/s of the compressor; level 19 gives a
// few MB/s, level 9 some 70 and level 3 some 200 on a modest processor.
int CompressionLevelFor(int charactersPerSecond) {
  if (charactersPerSecond <= 23'040) return 19;  // up to 230400 baud
  if (charactersPerSecond <= 92'160) return 9;   // up to 921600 baud
  return 3;
}
