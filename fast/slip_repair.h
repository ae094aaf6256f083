#pragma once

#include <optional>
#include <string_view>

#include "fast/protected_frame.h"

// A frame with parity one character shorter or longer than its head states has most likely lost or
// doubled one character on the line, which shifts every character after it out of its codeword. Each
// place where that may have happened is tried, in line order: a character lost there comes back as an
// erasure (one parity symbol), one doubled there is taken out. Among the stuffed characters, moving
// the place by one changes one or two characters, so only their codewords are decoded again: about
// two decodes per stuffed character. The parity characters are few: each place among them is read
// whole; the last of them taken out is the frame as stated, with the character after it standing for
// its delimiter. The reading whose every codeword decodes with the fewest corrections, the first of
// equals, is the one; the search stops at one that needs none. Nothing when none decodes.
// Whether a frame of `layout` is searched: the work grows with its stuffed characters times its
// parity symbols, and stays within about 7 ms on average, 20 ms at most (2 KiB with 4 parity symbols,
// 1 KiB with 8). Slips alone call for 2 (fast/damage_meter.h), with some damage besides for 4; frames
// with much more parity lose their slips. Nor is a
// frame of one codeword with 2 parity symbols: with one of them spent on the erasure, one place in
// 256 would decode whatever character was lost.
bool SlipSearched(const ProtectedLayout& layout);

std::optional<Unprotected> PutSlipRight(std::string_view collected, const ProtectedLayout& stated);

// The stuffed characters `arrived`, one short of or one more than `stated` holds, put right against
// the codewords' parity symbols `parity` as they came whole on their own: a repair's for a frame that
// went without parity and slipped. Only the places among the stuffed characters are searched, and
// only a layout SlipSearched allows. Nothing when no reading decodes every codeword.
std::optional<Unprotected> PutStuffedSlipRight(std::string_view arrived, std::string_view parity,
                                               const ProtectedLayout& stated);
