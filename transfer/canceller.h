#pragma once

#include <cstdint>

// Which end cancelled a transfer: this one, through its user, or the peer.
enum class Canceller : std::uint8_t { Own, Peer };
