#include "tests/line_simulator/pty_end.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& where) {
  throw std::runtime_error(what + " " + where + ": " + std::strerror(errno));
}

// As socat's link= does, an old symbolic link of that name is replaced; anything else is kept.
void MakeLink(const std::string& path, const std::string& device) {
  struct stat existing {};
  if (lstat(path.c_str(), &existing) == 0 && S_ISLNK(existing.st_mode)) unlink(path.c_str());
  if (symlink(device.c_str(), path.c_str()) != 0) Fail("cannot make the link", path + " -> " + device);
}

}  // namespace

PtyEnd::PtyEnd(std::string linkPath, int baud, std::string aliasPath)
    : master_(posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)),
      linkPath_(std::move(linkPath)),
      aliasPath_(std::move(aliasPath)) {
  if (!master_.valid()) Fail("cannot open a pseudo-terminal for", linkPath_);
  if (grantpt(master_.get()) != 0 || unlockpt(master_.get()) != 0) Fail("cannot unlock the pseudo-terminal for", linkPath_);
  const char* device = ptsname(master_.get());
  if (device == nullptr) Fail("cannot name the pseudo-terminal for", linkPath_);
  MakeSlaveRaw(device, baud);
  MakeLink(linkPath_, device);
  if (!aliasPath_.empty()) MakeLink(aliasPath_, device);
}

PtyEnd::~PtyEnd() {
  unlink(linkPath_.c_str());
  if (!aliasPath_.empty()) unlink(aliasPath_.c_str());
}

// A program that opens the device sets it raw itself, but characters that come before it does
// would be echoed back and edited as lines. Opening and closing it once also leaves the master in
// its "slave closed" state from the start, so the first open by a program can be seen.
void PtyEnd::MakeSlaveRaw(const std::string& device, int baud) const {
  const UniqueFd slave(open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!slave.valid()) Fail("cannot open", device);
  termios settings{};
  if (tcgetattr(slave.get(), &settings) != 0) Fail("cannot read the settings of", device);
  cfmakeraw(&settings);
  if (tcsetattr(slave.get(), TCSANOW, &settings) != 0) Fail("cannot make raw", device);
  if (baud > 0 && SetTermiosRate(slave.get(), baud).error != 0) Fail("cannot set the rate of", device);
}

bool PtyEnd::SlaveOpen() const {
  if (!master_.valid()) return false;
  pollfd watched{.fd = master_.get(), .events = 0, .revents = 0};
  return poll(&watched, 1, 0) == 0;
}
