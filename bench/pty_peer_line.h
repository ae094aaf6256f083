#pragma once

#include "tests/faults/peer_line.h"

// A peer on the master side of a pseudo-terminal whose slave the program has opened as its port.
// Plain blocking reads and writes, as the floor's own ends use.
class PtyPeerLine final : public PeerLine {
 public:
  explicit PtyPeerLine(int master) : master_(master) {}
  void Send(std::string_view packet) override;
  std::string Answer() override;

 private:
  int master_;
};
