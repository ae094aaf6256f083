// Peak resident memory of a receiving instance against the size of the file it receives, on an
// unpaced virtual cable: a real headless instance, and a wire peer in this process that sends it each
// file as fast as it answers. Prints the resident memory at each eighth of a file, then the peak.
// Usage: receiver_memory_bench [FILE_BYTES...]   (default 1048576 268435456)
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/faults/cable_peer_line.h"
#include "tests/faults/file_sender.h"
#include "tests/faults/program_process.h"
#include "tests/support/temporary_folder.h"

namespace {

void MeasureReceiving(std::uint64_t size) {
  const TemporaryFolder work("seriaktar-memory");
  const std::string cable = "bellek-" + std::to_string(getpid()) + "-" + std::to_string(size);
  CablePeerLine line(cable, 0);
  ProgramProcess program(SERIAKTAR_PROGRAM, {"--virtual-cable", cable, "--cable-baud", "0"}, work.path().string());
  if (!line.AwaitProgram()) throw std::runtime_error("the program did not join the cable");

  const auto start = std::chrono::steady_clock::now();
  const std::uint64_t eighth = size / 8 / 3 * 3;  // at a packet's end
  SendFile(line, "bellek.bin", size, [&](std::uint64_t sent) {
    if (eighth > 0 && sent % eighth == 0) {
      std::printf("  %11llu bytes received: %ld KiB resident\n", static_cast<unsigned long long>(sent),
                  program.ResidentKiB());
      std::fflush(stdout);
    }
    return true;
  });
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const long peak = program.PeakResidentKiB();
  program.Terminate();
  if (!HoldsSentBytes(work.path() / "bellek.bin", size)) throw std::runtime_error("the stored file differs");
  std::printf("%llu bytes in %.1f s, %.0f bytes/s, stored whole: peak resident %ld KiB\n",
              static_cast<unsigned long long>(size), seconds, static_cast<double>(size) / seconds, peak);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::uint64_t> sizes;
  for (int i = 1; i < argc; ++i) sizes.push_back(std::strtoull(argv[i], nullptr, 10));
  if (sizes.empty()) sizes = {std::uint64_t{1} << 20, std::uint64_t{1} << 28};
  for (const std::uint64_t size : sizes) MeasureReceiving(size);
  return 0;
}
