#pragma once

#include "fast/fast_settings.h"

// `settings` timed for a line of `charactersPerSecond`: the window half a second of line, so that at
// high rates the acknowledgements do not stop the sending, and never less than at 57600 baud. (The
// low water follows the line's clock in the session itself.)
FastSettings TimedForLine(FastSettings settings, int charactersPerSecond);
