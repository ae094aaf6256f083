#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// A frame with Reed-Solomon parity. On the line it is
//   length high, mark, length low, the stuffed frame, the zero-free parity
// and then the delimiter. The mark is 80 + r/2 for r parity symbols per codeword (2 to 64); being 80
// or more, the second character tells it from a stuffed frame, whose second character is always 01
// to 7F. The length is that of the stuffed frame, s = 255 × (high − 1) + (low − 1), with high and low
// 01 to FF, so that it holds no zero either. The stuffed frame's characters are dealt out in turn to m codewords (character i to codeword
// i mod m), with m the fewest that hold them at 255 − r each; parity symbol j of codeword i is parity
// character j·m + i. So the parity covers the characters as the line carries them: a damaged
// character costs one symbol of one codeword, and a burst of up to m characters costs each codeword
// one symbol at most. The receiver reads the layout off the length in the head, and so knows a frame
// cut short by a character damaged into a zero, or run into the next by a damaged delimiter.

inline constexpr std::size_t kProtectedHead = 3;
inline constexpr unsigned char kProtectedMark = 0x80;

// What a protected frame holds, by the stuffed length and the parity per codeword.
struct ProtectedLayout {
  std::size_t stuffed = 0;
  std::size_t parity = 0;
  std::size_t codewords = 0;
  std::size_t lineCharacters = 0;  // without the delimiter
};

ProtectedLayout LayoutFor(std::size_t stuffed, std::size_t parity);
// The parity per codeword that the mark of `collected` names, if it names a valid one.
std::optional<std::size_t> MarkedParity(std::string_view collected);
// The layout that the head of `collected` states, if its mark and length are valid ones.
std::optional<ProtectedLayout> StatedLayout(std::string_view collected);

// True when the characters between two delimiters are to be read as a protected frame.
bool LooksProtected(std::string_view collected);

// Appends the protected form of `stuffed` (a stuffed frame, without delimiter) to `out`.
void ProtectFrame(std::string_view stuffed, std::size_t parity, std::string& out);

// How a collection was read: at the length its head states, with one character lost or doubled put
// right, or at its own length, its head's length damaged.
enum class FrameReading { AsStated, SlipPutRight, OwnLength };

struct Unprotected {
  std::string stuffed;  // put right as far as the parity could
  std::size_t parity = 0;  // symbols per codeword
  std::size_t codewords = 0;
  std::size_t corrected = 0;  // characters put right, a slip's character aside
  std::size_t uncorrectable = 0;  // codewords with more damage than their parity puts right
  FrameReading reading = FrameReading::AsStated;
};

// The layout of a frame with the mark of `collected` that is exactly as long as `collected`, if one is.
std::optional<ProtectedLayout> OwnLayout(std::string_view collected);

// Decodes the codewords of `stuffed` against `parity`, the parity symbols read back from their
// zero-free form, as `layout` deals them out. A character known to be wrong, `erased` (counted over
// the stuffed characters, then the parity symbols), costs its codeword one parity symbol instead of
// two, and does not count among those put right.
Unprotected DecodeCodewords(std::string stuffed, std::string_view parity, const ProtectedLayout& layout,
                            std::optional<std::size_t> erased = std::nullopt);

// The frame `collected` holds at `layout`, which must be as long as it.
Unprotected UnprotectAt(std::string_view collected, const ProtectedLayout& layout);

// The stuffed frame inside the protected one: at its stated length when it has it; one character off
// it, with the slip put right (fast/slip_repair.h); further off, at its own length when that fits
// its mark; nothing when its mark is not valid or no reading at another length decodes every
// codeword.
std::optional<Unprotected> UnprotectFrame(std::string_view collected);

// A frame with parity whose mark was damaged reads as a frame without parity when it lost bit 7, and
// names no parity when it became 80 or A1 and up: the collection with its mark put right, when one
// mark a bit away from it, and only one, states exactly the collection's length.
std::optional<std::string> WithMarkPutRight(std::string_view collected);

// A collection longer than its stated length is most often two frames run together by a damaged
// delimiter; true when it is rather one frame whose head states a damaged length: read at its own
// length every codeword decodes, read at the stated one some do not.
bool DamagedHeadOfOneFrame(std::string_view collected);
