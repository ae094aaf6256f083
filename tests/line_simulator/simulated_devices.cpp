/*
 * Drives the simulator's devices from a test without blocking in read: all waiting is in poll, so
 * a silent line ends Read after its quiet time instead of hanging the test.
 */
#include "tests/line_simulator/simulated_devices.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <regex>

using namespace std::chrono_literals;

UniqueFd OpenDevice(const std::filesystem::path& link) {
  return UniqueFd(open(link.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
}

void Write(const UniqueFd& device, const std::string& bytes) {
  ASSERT_EQ(write(device.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
}

Received Read(const UniqueFd& device, std::size_t count, std::chrono::milliseconds quiet) {
  Received received;
  pollfd watched{.fd = device.get(), .events = POLLIN, .revents = 0};
  char buffer[256];
  while (received.bytes.size() < count && poll(&watched, 1, static_cast<int>(quiet.count())) > 0) {
    const ssize_t got = read(device.get(), buffer, sizeof buffer);
    // After a hang-up poll keeps reporting the device while read gives nothing, so without this
    // break the loop would spin.
    if (got <= 0) break;
    received.bytes.append(buffer, static_cast<std::size_t>(got));
    received.at.insert(received.at.end(), static_cast<std::size_t>(got), std::chrono::steady_clock::now());
  }
  return received;
}

bool AwaitTheLine(const UniqueFd& from, const UniqueFd& to) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    Write(from, "~");
    if (!Read(to, 1, 200ms).bytes.empty()) {
      Read(to, 1000, 300ms);
      return true;
    }
  }
  return false;
}

long Count(const std::string& errors, const std::string& direction, const std::string& what) {
  std::smatch found;
  // A dot does not match a newline, so the search stays on the direction's own line; the lazy
  // prefix leaves all digits of the number to the group.
  const std::regex line(direction + ": .*?([0-9]+) " + what + "(,|\n)");
  return std::regex_search(errors, found, line) ? std::stol(found[1]) : -1;
}
