#pragma once

#include <chrono>

class Session;

// How long an end that closes in order runs the line on so that its farewell reaches the peer; the
// window has gone by then, so only the line waits.
inline constexpr std::chrono::milliseconds kFarewellWait{1000};

// Says farewell to a fast-mode peer and runs the event loop until the peer has acknowledged it, for
// at most kFarewellWait. Returns at once when there is no one to tell.
void SayFarewellAndWait(Session& session);
