#pragma once

#include <string>

#include "fast/rate_change.h"

// The log line that tells the user what became of a try of another line rate.
std::string RateReportLine(const RateReport& report);
