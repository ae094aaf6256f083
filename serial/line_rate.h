#pragma once

#include <string>
#include <string_view>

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

// What a port answered when asked for a rate: the errno of a refused call (0: none), else the
// output rate its driver now holds, which a driver may have rounded to what its clock can make.
struct RateAnswer {
  int error = 0;
  int readBack = 0;
};

// What the user is told about that answer: `failure` when the line cannot run at the rate asked,
// `notice` when the driver rounded it by so little that characters still cross; both empty when
// the rate is exact.
struct RateVerdict {
  std::string failure;
  std::string notice;
};

RateVerdict JudgeRateAnswer(std::string_view device, int asked, RateAnswer answer);
