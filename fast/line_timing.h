#pragma once

#include "fast/fast_settings.h"

// `settings` timed for a line of `charactersPerSecond`: the window is half a second of line, and never
// less than at 57600 baud, so that at high rates the acknowledgements do not stop the sending. (The
// low water follows the line by itself, FastSession::LowWater.)
FastSettings TimedForLine(FastSettings settings, int charactersPerSecond);
