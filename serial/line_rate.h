#pragma once

#include <string>
#include <string_view>

#include "ports/line_rate_control.h"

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
