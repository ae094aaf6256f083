// The program's own turn against the machine's floor: a real headless instance on the slave side of
// a raw pseudo-terminal pair, and a wire peer in this process on the master side that sends it a
// file as fast as it answers. The floor is measured in the same run, so the ratio compares like with
// like. The received file is checked byte for byte before any figure is printed.
// Usage: program_turn_bench [FILE_BYTES] [FLOOR_SECONDS]   (default 196608, 3)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/pty_floor.h"
#include "bench/pty_peer_line.h"
#include "bench/raw_pty.h"
#include "tests/faults/file_sender.h"
#include "tests/faults/program_process.h"
#include "tests/support/temporary_folder.h"

namespace {

constexpr char kFileName[] = "tur.bin";

}  // namespace

int main(int argc, char** argv) {
  const std::uint64_t size = argc > 1 ? std::strtoull(argv[1], nullptr, 10) : 196608;
  const double floorSeconds = argc > 2 ? std::atof(argv[2]) : 3.0;

  const RoundTrips floor = MeasurePtyFloor(floorSeconds);

  const TemporaryFolder work("seriaktar-turn");
  RawPty pty = OpenRawPty();
  ProgramProcess program(SERIAKTAR_PROGRAM, {"--port", pty.slavePath}, work.path().string());
  PtyPeerLine line(pty.master.get());
  line.Answer();      // the start token
  pty.slave.Reset();  // from now on the program holds the only slave descriptor

  const auto start = std::chrono::steady_clock::now();
  SendFile(line, kFileName, size);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const bool whole = HoldsSentBytes(work.path() / kFileName, size);
  program.Terminate();
  if (!whole) {
    std::fprintf(stderr, "program_turn_bench: the received file differs from the one sent\n");
    return 1;
  }

  const double programRate = static_cast<double>(size) / seconds;
  std::printf("floor:   %.0f round trips/s, %.0f file bytes/s\n", floor.perSecond(), floor.fileBytesPerSecond());
  std::printf("program: %llu bytes in %.2f s: %.0f file bytes/s, %.2f of the floor (goal: at least 0.50)\n",
              static_cast<unsigned long long>(size), seconds, programRate, programRate / floor.fileBytesPerSecond());
  return 0;
}
