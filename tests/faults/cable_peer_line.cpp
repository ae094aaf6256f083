/*
 * Plays the peer on a virtual cable by running the cable's events by hand. Arriving data gathers
 * in the inbox only while a waiting method dispatches, and that method then empties the inbox, so
 * an answer is not taken twice.
 */
#include "tests/faults/cable_peer_line.h"

#include <chrono>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;
constexpr auto kPatience = std::chrono::seconds(20);

}  // namespace

CablePeerLine::CablePeerLine(const std::string& name, int baud) : cable_({.name = name, .baud = baud}) {
  cable_.SetEvents(this);
  const Result<void> opened = cable_.Open();
  if (!opened) throw std::runtime_error(cable_.FailureText(opened.failure()));
}

// The inbox is destroyed before the cable, so the cable must stop reporting events to this object
// first.
CablePeerLine::~CablePeerLine() { cable_.SetEvents(nullptr); }

void CablePeerLine::OnDataReceived() { inbox_ += cable_.ReadAll(); }

void CablePeerLine::Send(std::string_view packet) { cable_.Write(packet); }

std::string CablePeerLine::Answer() {
  const auto limit = Clock::now() + kPatience;
  // An answer already in the inbox is returned even if the program has since left; CTS is looked
  // at only while nothing has come.
  while (inbox_.empty()) {
    if (!cable_.CtsHigh()) throw std::runtime_error("the program left the cable");
    if (Clock::now() > limit) throw std::runtime_error("the program did not answer");
    cable_.DispatchWithin(100);
  }
  return std::exchange(inbox_, {});
}

bool CablePeerLine::AwaitProgram() {
  const auto limit = Clock::now() + kPatience;
  while (!cable_.CtsHigh() || inbox_.empty()) {
    if (Clock::now() > limit) return false;
    cable_.DispatchWithin(100);
  }
  inbox_.clear();  // the start token: answered by the first packet sent
  return true;
}

std::string CablePeerLine::Drain(int milliseconds) {
  const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
  while (Clock::now() < until) cable_.DispatchWithin(10);
  return std::exchange(inbox_, {});
}
