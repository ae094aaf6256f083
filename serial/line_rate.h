#pragma once

#include <string_view>

#include "ports/result.h"

// What a port answered when asked for a rate: the errno of a refused call (0: none), else the
// output rate its driver now holds, which a driver may have rounded to what its clock can make.
struct RateAnswer {
  int error = 0;
  int readBack = 0;
};

// The rate the line of `device` now runs at: the one asked, or one the driver rounded it to by so
// little that characters still cross. A failure of kind Rate when the line cannot run at `asked`.
Result<int> JudgeRateAnswer(std::string_view device, int asked, RateAnswer answer);
