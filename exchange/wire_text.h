#pragma once

#include <string>
#include <string_view>

// Wire text is one byte per character in Windows-1254 (Turkish), the code page both ends share.
// The window speaks UTF-8; these two are the only conversions between the two.

// A character that Windows-1254 cannot hold, or a malformed UTF-8 sequence, becomes "?".
std::string ToWire(std::string_view utf8);

// Every byte decodes to a character; the five bytes Windows-1254 leaves unassigned decode to the
// C1 control of the same number, as Windows does.
std::string FromWire(std::string_view wire);
