/*
 * Talks to the program under test through a master descriptor it never closes itself; a hang-up or
 * twenty seconds of silence becomes an exception.
 */
#include "bench/pty_peer_line.h"

#include <poll.h>
#include <unistd.h>

#include <stdexcept>

#include "bench/raw_pty.h"

namespace {
constexpr int kPatienceMs = 20'000;
}

void PtyPeerLine::Send(std::string_view packet) {
  if (!WriteAll(master_, packet)) throw std::runtime_error("the program's port is gone");
}

std::string PtyPeerLine::Answer() {
  pollfd readable{.fd = master_, .events = POLLIN, .revents = 0};
  if (poll(&readable, 1, kPatienceMs) <= 0) throw std::runtime_error("the program did not answer");
  char bytes[64];
  // One read takes what has arrived, 1 to 64 bytes, so an answer may be partial.
  const ssize_t got = read(master_, bytes, sizeof bytes);
  if (got <= 0) throw std::runtime_error("the program's port is gone");
  return {bytes, static_cast<std::size_t>(got)};
}
