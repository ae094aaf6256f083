#pragma once

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "posix/unique_fd.h"

// A pseudo-terminal: the test holds the master side, the link under test opens the slave device.
class PtyPair {
 public:
  PtyPair() : master_(posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC)) {
    grantpt(master_.get());
    unlockpt(master_.get());
    slavePath_ = ptsname(master_.get());
  }

  const std::string& slavePath() const { return slavePath_; }
  int master() const { return master_.get(); }
  void CloseMaster() { master_.Reset(); }

  void Send(const std::string& bytes) const {
    [[maybe_unused]] const auto written = write(master_.get(), bytes.data(), bytes.size());
  }
  // Reads from the master side until `count` bytes have come or none comes for `patienceMs`.
  std::string Receive(std::size_t count, int patienceMs = 5000) const {
    std::string received;
    pollfd watched{.fd = master_.get(), .events = POLLIN, .revents = 0};
    char buffer[512];
    while (received.size() < count && poll(&watched, 1, patienceMs) > 0) {
      const ssize_t got = read(master_.get(), buffer, sizeof buffer);
      if (got <= 0) break;
      received.append(buffer, static_cast<std::size_t>(got));
    }
    return received;
  }

 private:
  UniqueFd master_;
  std::string slavePath_;
};
