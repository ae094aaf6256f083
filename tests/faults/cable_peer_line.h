#pragma once

#include <string>

#include "serial/virtual_cable.h"
#include "tests/faults/peer_line.h"

// A peer on a virtual cable, driven without an event loop of its own.
class CablePeerLine final : public PeerLine, private SerialLinkEvents {
 public:
  // Opens an end of the cable `name` in the default rendezvous folder, as the program does.
  CablePeerLine(const std::string& name, int baud);
  ~CablePeerLine() override;

  void Send(std::string_view packet) override;
  std::string Answer() override;

  // Waits until the program has joined the cable and written its start token; false when it does not.
  bool AwaitProgram();
  // Takes whatever has arrived within `milliseconds`, answers or not.
  std::string Drain(int milliseconds);
  void Close() { cable_.Close(); }

 private:
  void OnDataReceived() override;
  void OnCtsChanged() override {}

  VirtualCable cable_;
  std::string inbox_;
};
