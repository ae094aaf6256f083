/*
 * Makes a raw pseudo-terminal pair and moves whole runs of bytes over its descriptors. A failed
 * system call while opening throws with its errno, while the transfer loops return false and go on
 * after signals and partial transfers.
 */
#include "bench/raw_pty.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace {

[[noreturn]] void Fail(const char* what) { throw std::system_error(errno, std::generic_category(), what); }

}  // namespace

RawPty OpenRawPty() {
  RawPty pty;
  pty.master.Reset(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!pty.master.valid()) Fail("posix_openpt");
  if (grantpt(pty.master.get()) != 0 || unlockpt(pty.master.get()) != 0) Fail("grantpt/unlockpt");
  pty.slavePath = ptsname(pty.master.get());
  pty.slave.Reset(open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC));
  if (!pty.slave.valid()) Fail(pty.slavePath.c_str());
  termios settings{};
  if (tcgetattr(pty.slave.get(), &settings) != 0) Fail("tcgetattr");
  // Without raw mode the terminal would echo bytes and hold input until a newline, which a packet
  // does not carry.
  cfmakeraw(&settings);
  if (tcsetattr(pty.slave.get(), TCSANOW, &settings) != 0) Fail("tcsetattr");
  return pty;
}

bool WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t written = write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    // If 3 of 7 bytes went out, the next turn writes the remaining 4.
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool ReadExactly(int fd, char* into, std::size_t count) {
  while (count > 0) {
    const ssize_t got = read(fd, into, count);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    into += got;
    count -= static_cast<std::size_t>(got);
  }
  return true;
}
