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

// Whether a received file keeps the folders its name gives.
enum class Folders { Dropped, Kept };

// Where a file announced in the fast mode is stored, below the working folder: a relative name with
// "/" between its components ("tatil/2024/deniz.jpg") as it is; an absolute name, or one holding a
// "\", as its last component, as the legacy protocol has it.
std::string StoredPath(std::string_view announced);

// False for "", for a name beginning with "." (".", "..", hidden files), for a name holding a
// control character (C0, DEL or C1), and for one longer than kLongestName.
bool IsStorableName(std::string_view name);

// True when every component between the "/" of `path` is a storable name.
bool IsStorablePath(std::string_view path);

// The name with its control characters shown as "?", for a log line.
std::string ShownName(std::string_view name);

// "rapor.txt" with number 2 gives "rapor (2).txt"; a name without an extension gets the number at
// its end, and so does a name whose only dot is its first character. Only the last component of a
// path is numbered: "a.b/rapor" gives "a.b/rapor (2)".
std::string NumberedName(std::string_view name, int number);
