#pragma once

#include <chrono>

// Time as the fast mode sees it: a point on the caller's monotonic clock, counted from any origin.
// The engine never reads a clock; every input carries the time it happened.
using Instant = std::chrono::nanoseconds;
using Duration = std::chrono::nanoseconds;
