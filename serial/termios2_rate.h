#pragma once

#include "serial/line_rate.h"

// Sets both directions of the terminal device `fd` to `baud` and reads back the output rate the
// driver then holds. Through the kernel's termios2, which takes any rate in baud: a standard rate
// goes as its Bnnn constant, which every program reading the settings understands, any other as
// BOTHER with the rate itself. Kept in a file of its own: <asm/termbits.h> and <termios.h> define
// the same names differently and cannot meet in one translation unit.
RateAnswer SetTermiosRate(int fd, int baud);

// The output rate the terminal device `fd` runs at; -1 when it cannot be read (not a terminal).
int ReadTermiosRate(int fd);
