// Bytes per second of the file operations that an upload and a download use, in blocks of the
// benchmark's argument: 3 bytes as the legacy exchange moves them, 4096 as the fast mode.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "files/posix_file_access.h"
#include "tests/support/temporary_folder.h"

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t kFileSize = 64 << 20;

void BM_ReadInBlocks(benchmark::State& state) {
  const TemporaryFolder folder("seriaktar-bench");
  const fs::path file = folder.path() / "source";
  std::ofstream(file, std::ios::binary) << std::string(kFileSize, 'x');
  PosixFileAccess files(folder.path().string());
  std::string block(static_cast<std::size_t>(state.range(0)), '\0');
  for (auto _ : state) {
    auto opened = files.OpenForReading(file.string(), 0);
    std::int64_t bytes = 0;
    while (const std::size_t read = (*opened)->Read(block)) bytes += static_cast<std::int64_t>(read);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_ReadInBlocks)->Arg(3)->Arg(4096)->Unit(benchmark::kMillisecond);

// The close, with its flush to the disk, is part of the cost.
void BM_WriteInBlocksAndClose(benchmark::State& state) {
  const TemporaryFolder folder("seriaktar-bench");
  PosixFileAccess files(folder.path().string());
  const std::string block(static_cast<std::size_t>(state.range(0)), 'x');
  for (auto _ : state) {
    auto created = files.CreateForWriting("received", Existing::Replace);
    for (std::int64_t written = 0; written < kFileSize; written += state.range(0)) (void)(*created)->Write(block);
    benchmark::DoNotOptimize((*created)->Close().ok());
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_WriteInBlocksAndClose)->Arg(3)->Arg(4096)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
