#include "ports/window_ops.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"

// Once every byte has gone the file is the peer's to store: what remains is its word of it.
bool Transfer::CancelUpload(int slot) {
  if (!ValidSlot(slot)) return false;
  UploadSlot& upload = slots_.uploads[slot];
  if (!upload.active || upload.cancelled) return false;
  if (upload.ended) {
    window_.LogAppend(UploadCancelTooLateLine(slot, upload.path));
    return false;
  }
  upload.cancelled = true;
  if (cancelWire_->CancelUpload(slot)) pump_.Cancelled(slot, Canceller::Own);
  return true;
}

// The sender of a file that could not be stored has heard so already.
bool Transfer::CancelDownload(int slot, PartChoice part) {
  if (!ValidSlot(slot)) return false;
  const bool told = slots_.downloads[slot].failed;
  if (!downloads_.Cancel(slot, part, Canceller::Own)) return false;
  if (!told) cancelWire_->CancelDownload(slot);
  return true;
}

void Transfer::UseCancelWire(CancelWire& wire) {
  cancelWire_ = &wire;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const UploadSlot& upload = slots_.uploads[slot];
    if (upload.active && upload.cancelled && wire.CancelUpload(slot)) pump_.Cancelled(slot, Canceller::Own);
  }
}

void Transfer::UploadCancelledByPeer(int slot) {
  if (slots_.uploads[slot].active) pump_.Cancelled(slot, Canceller::Peer);
}
