#pragma once

#include <string>

// The step that sets a port's line rate, on a port that is already open: the link takes it when it
// opens, and a rate agreed with the peer later in the run takes it again.
class LineRateControl {
 public:
  // Sets both directions to `baud`. Empty when the line now runs at that rate; otherwise why not,
  // naming the device and the rate, for the user.
  virtual std::string SetLineRate(int baud) = 0;

 protected:
  ~LineRateControl() = default;
};
