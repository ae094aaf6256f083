#pragma once

#include <string>

#include "ports/result.h"

// The step that sets a port's line rate, on a port that is already open: the link takes it when it
// opens, and a rate agreed with the peer later in the run takes it again.
class LineRateControl {
 public:
  // Sets both directions to `baud`; the failure names the device when the line cannot run at it.
  virtual Result<void> SetLineRate(int baud) = 0;
  // Why the line could not be set to `baud`, naming the device and the rate, for the user.
  virtual std::string RateFailureText(const Failure& failure, int baud) const = 0;

 protected:
  ~LineRateControl() = default;
};
