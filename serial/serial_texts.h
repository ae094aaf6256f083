#pragma once

#include <string>
#include <string_view>

#include "ports/result.h"

// Every text of the serial links for the user, in one place: why a link could not be opened or set
// to a rate, and the notices written to standard error.

// Why `device` could not be opened at `baud`: the step that failed and its reason, with the hint
// that fits it.
std::string PortFailureText(std::string_view device, int baud, const Failure& failure);

// Why the line of `device` cannot run at `baud`.
std::string LineRateFailureText(std::string_view device, int baud, const Failure& failure);

// Why the virtual cable `name` could not be taken.
std::string CableFailureText(std::string_view name, const Failure& failure);

// The driver of `device` set `set` baud for `asked`, close enough for characters to cross.
std::string RoundedRateNotice(std::string_view device, int asked, int set);

// The adapter of `device` refused to hand on received bytes at once, for `error`.
std::string LowLatencyRefusedNotice(std::string_view device, int error);
