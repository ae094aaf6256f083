// Bytes per second of the byte-at-a-time file operations that an upload and a download use.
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


void BM_ReadByteByByte(benchmark::State& state) {
  const TemporaryFolder folder("seriaktar-bench");
  const fs::path file = folder.path() / "source";
  std::ofstream(file, std::ios::binary) << std::string(kFileSize, 'x');
  PosixFileAccess files(folder.path().string());
  for (auto _ : state) {
    auto opened = files.OpenForReading(file.string());
    std::int64_t bytes = 0;
    while (opened.file->ReadByte()) ++bytes;
    benchmark::DoNotOptimize(bytes);
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_ReadByteByByte)->Unit(benchmark::kMillisecond);

// The close, with its flush to the disk, is part of the cost.
void BM_WriteByteByByteAndClose(benchmark::State& state) {
  const TemporaryFolder folder("seriaktar-bench");
  PosixFileAccess files(folder.path().string());
  for (auto _ : state) {
    auto created = files.CreateForWriting("received", Existing::Replace);
    for (std::int64_t i = 0; i < kFileSize; ++i) created.file->WriteByte(static_cast<std::uint8_t>(i));
    benchmark::DoNotOptimize(created.file->Close());
  }
  state.SetBytesProcessed(state.iterations() * kFileSize);
}
BENCHMARK(BM_WriteByteByByteAndClose)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
