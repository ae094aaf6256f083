#pragma once

#include <string>
#include <string_view>

// The refusal to open `device` because of `error`, with the hint that fits the reason.
std::string OpenFailure(std::string_view device, int error);

// The refusal to open `device` because another program holds it; `holder` says who, or is empty.
std::string BusyFailure(std::string_view device, std::string_view holder);
