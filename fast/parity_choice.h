#pragma once

#include <cstddef>

// The parity symbols per codeword of 255 that move most data when a share `damaged` of the characters
// is damaged: each pair of parity symbols costs its characters, and a codeword with more damaged
// characters than half its parity costs its whole frame, sent again, or where the ends `repair`, only
// the frame's repair. 0 on a clean line.
std::size_t ParityFor(double damaged, bool repair);

// The parity of a repair of a frame that went with `firstParity`: on its own it puts right a
// codeword with two damaged characters more than that parity could.
std::size_t RepairParityFor(std::size_t firstParity);
