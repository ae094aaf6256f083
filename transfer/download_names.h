#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The local names received files are stored under. The announced name comes from the peer and is
// not trusted: only its last component is used, and only when it names an ordinary file.

// The longest name a file may be stored under, in bytes: what Linux's file systems take.
inline constexpr std::size_t kLongestName = 255;

// The characters after the last "\" or "/"; a name with neither, whole.
std::string LastComponent(std::string_view announced);

// `text` with every byte that is not part of a well-formed UTF-8 sequence replaced by U+FFFD, so
// that what is shown is what is stored. Well formed: the shortest form of a code point up to
// U+10FFFF that is not a surrogate.
std::string WellFormedUtf8(std::string_view text);

// False for "", for a name beginning with "." (".", "..", hidden files), for a name holding a
// control character (C0, DEL or C1), and for one longer than kLongestName.
bool IsStorableName(std::string_view name);

// The name with its control characters shown as "?", for a log line.
std::string ShownName(std::string_view name);

// "rapor.txt" with number 2 gives "rapor (2).txt"; a name without an extension gets the number at
// its end, and so does a name whose only dot is its first character.
std::string NumberedName(std::string_view name, int number);
