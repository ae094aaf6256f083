#pragma once

#include <string>
#include <string_view>

// A Turkish error line for a file operation: what failed, on which file, and why.
// `reason` is the system's text for an errno value, or a reason of the program's own.
std::string FileError(std::string_view failure, std::string_view file, std::string_view reason);

// The system's text for an errno value.
std::string SystemReason(int error);
