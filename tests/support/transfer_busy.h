#pragma once

#include "session/session.h"

// True while an end has anything of a file transfer left to do: a request, a dropped or queued file,
// an announcement or a close notice to send, or a busy slot.
inline bool TransferBusy(const Session& session) {
  const TransferSlots& s = session.transferSlots();
  const ExchangeState& legacy = session.exchangeState();
  bool busy = s.browseRequested || !s.droppedPaths.empty() || !s.queuedUploads.empty() || legacy.headerPending ||
              legacy.nameStream.sending || legacy.closePending;
  for (int slot = 0; slot < kSlotCount; ++slot) busy |= s.uploads[slot].active || s.downloads[slot].active;
  return busy;
}
