#pragma once

#include <cstdint>

class Toolkit;

// The floor of a percentage held within 0 to 100, as a whole number; NaN gives 0.
double ClampPercent(double ratio);

// The whole percentage a progress bar shows for `count` of `size` bytes. Formed in double precision,
// so no size overflows. A size of 0 (an empty file, or nothing announced) shows 100: all of nothing
// has arrived.
int ProgressPercent(std::int64_t count, std::int64_t size);

// Sets bar 1..6 to ProgressPercent(count, size), only when that percentage changed: a bar is
// written once a percent, not once a packet.
void ShowProgress(Toolkit& toolkit, int bar, std::int64_t count, std::int64_t size);

// A slot's bar as the slot starts: back at 0 from its last file, then shown.
void ShowBarAtZero(Toolkit& toolkit, int bar);
