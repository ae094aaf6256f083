#pragma once

#include <string>
#include <string_view>

// The far end of a line to a running program, played one packet at a time: a benchmark or a test
// sends a packet and waits for the program's one answer before it sends the next.
class PeerLine {
 public:
  virtual ~PeerLine() = default;
  virtual void Send(std::string_view packet) = 0;
  // The bytes of the program's next answer. Throws std::runtime_error when the line is gone or
  // nothing comes within a generous limit.
  virtual std::string Answer() = 0;
};
