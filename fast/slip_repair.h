#pragma once

#include <optional>
#include <string_view>

#include "fast/protected_frame.h"

// A frame with parity one character shorter or longer than its head states has most likely lost or
// doubled one character on the line, which shifts every character after it out of its codeword. Each
// place among its stuffed characters where that may have happened is tried: a character lost there
// comes back as an erasure (one parity symbol), one doubled there is taken out; and, for a doubled
// one, the frame as stated with the character after it standing for its delimiter. Moving the place
// by one changes one or two characters, so only their codewords are decoded again: about two decodes
// per stuffed character, for such frames only. The reading whose every codeword decodes with the
// fewest corrections is the one, or nothing when none decodes.
// Frames with more stuffed characters times parity symbols than this are not searched: the work grows
// with both, to about 10 ms for 2 KiB with 2 parity symbols or 512 bytes with 8. Slips alone call for
// 2 (fast/damage_meter.h); frames with much more parity lose their slips.
inline constexpr std::size_t kMostSlipSearch = 4608;

std::optional<Unprotected> PutSlipRight(std::string_view collected, const ProtectedLayout& stated);
