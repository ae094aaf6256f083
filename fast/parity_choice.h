#pragma once

#include <cstddef>

// The parity symbols per codeword of 255 that move most data when a share `damaged` of the characters
// is damaged: each pair of parity symbols costs its characters, and a codeword with more damaged
// characters than half its parity costs its whole frame, sent again. 0 on a clean line.
std::size_t ParityFor(double damaged);
