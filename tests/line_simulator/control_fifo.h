#pragma once

#include <string>
#include <vector>

#include "posix/unique_fd.h"

// The --control FIFO: a named pipe that scripts write commands to, one a line, at any moment while
// the simulator runs (echo "cut 5000" >PATH). The simulator holds a writing end itself, so the pipe
// never reports an end when a script's echo closes it. It goes when the simulator ends.
class ControlFifo {
 public:
  // `path` empty: no FIFO. Throws std::runtime_error naming the path and the reason when it cannot
  // be made; an old FIFO of that name is replaced, anything else is kept.
  explicit ControlFifo(std::string path);
  ~ControlFifo();
  ControlFifo(const ControlFifo&) = delete;
  ControlFifo& operator=(const ControlFifo&) = delete;

  // -1 without a FIFO.
  int descriptor() const { return reading_.get(); }
  // The whole lines that have come since the last call.
  std::vector<std::string> TakeLines();

 private:
  std::string path_;
  UniqueFd reading_;
  UniqueFd writing_;
  std::string partial_;
};
