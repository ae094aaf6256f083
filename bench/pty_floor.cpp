#include "bench/pty_floor.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <system_error>

#include "bench/raw_pty.h"

namespace {

constexpr char kDataPacket[] = "6C0FFEE";  // 3 file bytes
constexpr std::size_t kDataPacketLength = sizeof kDataPacket - 1;

// The answering end: one "A" for every whole data packet, until the other side hangs up.
[[noreturn]] void Answer(int fd) {
  char packet[kDataPacketLength];
  while (ReadExactly(fd, packet, sizeof packet) && WriteAll(fd, "A")) {
  }
  _exit(0);
}

}  // namespace

RoundTrips MeasurePtyFloor(double seconds) {
  RawPty pty = OpenRawPty();
  const pid_t answerer = fork();
  if (answerer < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (answerer == 0) {
    pty.master.Reset();
    Answer(pty.slave.get());
  }
  pty.slave.Reset();

  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  const auto until = start + std::chrono::duration<double>(seconds);
  RoundTrips result;
  char answer = 0;
  // The clock is read every 1024 round trips so that reading it costs nothing measurable.
  while ((result.count % 1024 != 0 || Clock::now() < until) && WriteAll(pty.master.get(), kDataPacket) &&
         ReadExactly(pty.master.get(), &answer, 1)) {
    ++result.count;
  }
  result.seconds = std::chrono::duration<double>(Clock::now() - start).count();
  pty.master.Reset();  // the answering end reads a hang-up and ends
  waitpid(answerer, nullptr, 0);
  return result;
}
