/*
 * Plays the peer on a serial device through a non-blocking descriptor. Reads and writes first poll
 * with a time limit, so a stuck line ends in an exception or an empty string, not a hang.
 */
#include "tests/faults/device_peer_line.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <stdexcept>
#include <system_error>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPatienceMs = 20'000;

// False on a time-out, on a failed or interrupted poll, and when only error or hang-up flags are
// raised.
bool Await(int fd, short events, int milliseconds) {
  pollfd watched{.fd = fd, .events = events, .revents = 0};
  return poll(&watched, 1, milliseconds) > 0 && (watched.revents & events) != 0;
}

}  // namespace

DevicePeerLine::DevicePeerLine(const std::filesystem::path& device)
    : device_(open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {
  if (!device_.valid()) throw std::system_error(errno, std::generic_category(), device.string());
}

// One write may take only part of the packet; the rest is offered after another poll, each with
// the full patience. EAGAIN just leads back to the poll.
void DevicePeerLine::Send(std::string_view packet) {
  while (!packet.empty()) {
    if (!Await(device_.get(), POLLOUT, kPatienceMs)) throw std::runtime_error("the line takes nothing");
    const ssize_t wrote = write(device_.get(), packet.data(), packet.size());
    if (wrote < 0 && errno != EAGAIN) throw std::runtime_error("the line is gone");
    if (wrote > 0) packet.remove_prefix(static_cast<std::size_t>(wrote));
  }
}

// Returns what a single read gives, at most 64 bytes, so an answer that arrives in pieces comes
// back in part.
std::string DevicePeerLine::Answer() {
  std::string answer = ReadWithin(kPatienceMs);
  if (answer.empty()) throw std::runtime_error("the program did not answer");
  return answer;
}

std::string DevicePeerLine::Drain(int milliseconds) {
  std::string drained;
  const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  for (auto now = Clock::now(); now < until; now = Clock::now()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count();
    // The count is rounded down, so 1 is added to keep the wait from ending early: 0.4 ms left
    // becomes 1 ms, not 0.
    const std::string got = ReadWithin(static_cast<int>(left) + 1);
    if (got.empty()) break;  // the time is up, or the line is gone
    drained += got;
  }
  return drained;
}

std::string DevicePeerLine::ReadWithin(int milliseconds) {
  if (!Await(device_.get(), POLLIN, milliseconds)) return {};
  char bytes[64];
  const ssize_t got = read(device_.get(), bytes, sizeof bytes);
  return got > 0 ? std::string(bytes, static_cast<std::size_t>(got)) : std::string();
}
