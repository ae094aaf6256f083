#pragma once

#include <string_view>

// The wire has no delimiter: a packet is whatever one read delivers. A read can still end inside a
// packet when the bytes of one write reach the port in pieces (USB adapters deliver in bursts).
// True when `received` may be only the beginning of a packet of its kind, so a reader should wait a
// few character times for the rest before handing it on; a short packet that really is whole (the
// last chunk of a text, a 1-byte data packet) is handed on when that wait runs out. False when it
// cannot grow: a whole packet, or anything unknown, which the exchange ignores and answers.
bool MayAwaitRestOfPacket(std::string_view received);
