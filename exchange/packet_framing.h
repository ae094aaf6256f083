#pragma once

#include <cstddef>
#include <string_view>

// The wire has no delimiter, and a real line delivers a packet in pieces: characters one by one,
// bursts from a USB adapter, pauses on a loaded machine. So a packet ends where its kind's length
// says it does, not where a read ends. Only a packet that may still be shorter than its kind allows
// (the last chunk of a text, a file's last data packet) has no certain end; it is handed on once the
// line has been quiet for a while.
//
// A data packet is never cut shorter than what its sender wrote: a file that grew while it was sent
// goes on past its announced size in whole packets, and a packet's hex digits read as packets of
// their own would be misread as other kinds ("4", "5" and "9" among them).

// The length of the packet at the front of `pending` when its end is certain, or 0 while it may
// still grow. Text chunks, size headers and unknown kinds end at 8 characters (no packet is longer),
// the fixed kinds at their length, and a data packet at 7 (3 bytes), unless exactly one character
// more has come with it: then the 8 may be one packet, too long to carry data.
std::size_t CertainPacketLength(std::string_view pending);

// Once the line has gone quiet: the length of the front packet, whatever has arrived; never 0 when
// something is pending. Whatever its kind, it takes all that is left.
std::size_t QuietPacketLength(std::string_view pending);
