#pragma once

#include <string>
#include <string_view>

#include "ports/serial_link.h"

// The refusal to open `device` because of `error`, with the hint that fits the reason.
std::string OpenFailure(std::string_view device, int error);

// The refusal to open `device` because another program holds it; `holder` says who, or is empty.
std::string BusyFailure(std::string_view device, std::string_view holder);

// The two as errors to throw: the first carries `error`, the second EBUSY.
LinkError OpenError(std::string_view device, int error);
LinkError BusyError(std::string_view device, std::string_view holder);
