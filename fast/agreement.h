#pragma once

#include "fast/fast_settings.h"
#include "fast/offer.h"

// What the two offers settle. Each end states the longest payload it accepts, whether it keeps
// the line alive, whether it tells what became of the files it receives and whether it takes file
// data compressed; each then sends frames no longer than the peer accepts, watches for the peer's
// silence only when the peer promised keepalives, waits for the fate of its files only when the peer
// promised to tell, and compresses only for a peer that takes it. Both run the
// lower of the two versions: this engine speaks version 2, which adds repairs of damaged frames,
// and version 1 toward a peer that states 1, as every later version must.

// The packet this end sends in `role` for its `settings`.
FastOffer OwnOffer(FastOffer::Role role, const FastSettings& settings);

// `own` with what the peer's offer or answer settles, and with the payload limit its own offer states.
FastSettings AgreedSettings(FastSettings own, const FastOffer& peer);
