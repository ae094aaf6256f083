#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// The wire has no delimiter, and a real line delivers a packet in pieces: characters one by one,
// bursts from a USB adapter, pauses on a loaded machine. So a packet ends where its kind's length
// says it does, not where a read ends. Only a packet that may still be shorter than its kind allows
// (the last chunk of a text, a file's last data packet) has no certain end; it is handed on once the
// line has been quiet for a while.

// The file bytes the next data packet of each download slot carries, when the announced size tells
// (3, or fewer at the end of the file); 0 when it does not (no file received, or past its size).
using ExpectedDataBytes = std::array<std::size_t, 3>;

// The length of the packet at the front of `pending` when its end is certain, or 0 while it may
// still grow. Text chunks, size headers and unknown kinds end at 8 characters (no packet is longer),
// data packets at the length their slot expects, the others at their fixed length.
std::size_t CertainPacketLength(std::string_view pending, const ExpectedDataBytes& expected);

// Once the line has gone quiet: the length of the front packet, whatever has arrived; never 0 when
// something is pending. A data packet takes the longest whole count of bytes that has arrived, so
// an idle packet that follows a short one is not swallowed by it; anything else takes the rest.
std::size_t QuietPacketLength(std::string_view pending, const ExpectedDataBytes& expected);
