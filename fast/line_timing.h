#pragma once

#include "fast/fast_settings.h"

// `settings` timed for a line of `charactersPerSecond`. The low water is 4 ms of line, so the next
// frame is written before the line runs dry whatever the delays of the event loop and of a port that
// gathers what it reads, and the window half a second of line, so that at high rates the
// acknowledgements do not stop the sending; neither is less than at 57600 baud.
FastSettings TimedForLine(FastSettings settings, int charactersPerSecond);
