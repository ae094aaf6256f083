#pragma once

#include "exchange/exchange_state.h"

// True while an end has anything of a file transfer left to do: a request, a dropped or queued file,
// an announcement or a close notice to send, or a busy slot.
inline bool TransferBusy(const ExchangeState& s) {
  bool busy = s.browseRequested || !s.droppedPaths.empty() || !s.queuedUploads.empty() || s.headerPending ||
              s.nameStream.sending || s.closePending;
  for (int slot = 0; slot < kSlotCount; ++slot) busy |= s.uploads[slot].active || s.downloads[slot].active;
  return busy;
}
