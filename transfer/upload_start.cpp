#include "transfer/upload_start.h"

#include "exchange/exchange_state.h"
#include "exchange/packet.h"
#include "exchange/text_stream.h"
#include "exchange/wire_text.h"
#include "ports/file_access.h"
#include "ports/toolkit.h"
#include "ports/window_ops.h"
#include "transfer/progress_bar.h"
#include "transfer/transfer_texts.h"

UploadStart::UploadStart(ExchangeState& state, WindowOps& window, Toolkit& toolkit, FileAccess& files)
    : state_(state), window_(window), toolkit_(toolkit), files_(files) {}

bool UploadStart::BrowseDue() const {
  const bool requested = state_.browseRequested || !state_.droppedPaths.empty();
  return requested && !state_.headerPending && !state_.nameStream.sending && !state_.closePending;
}

std::string UploadStart::NextPath() {
  if (state_.browseRequested) return toolkit_.ChooseFile(kChooseFileTitle);
  std::string dropped = std::move(state_.droppedPaths.front());
  state_.droppedPaths.pop_front();
  return dropped;
}

void UploadStart::ServeBrowseRequest() {
  state_.chosenPath = NextPath();
  const std::string& path = state_.chosenPath;
  if (path.empty()) return;
  if (!files_.Exists(path)) {
    toolkit_.ShowMessage(kMissingFileMessage);
    return;
  }
  const int slot = FreeSlot();
  if (slot < 0) {
    window_.LogAppend(UploadNoFreeSlotLine(path));
    return;
  }
  OpenResult<ReadableFile> opened = files_.OpenForReading(path);
  if (!opened.file) {
    window_.LogAppend(UploadNotOpenedLine(opened.error));
    return;
  }
  UploadSlot& upload = state_.uploads[slot];
  upload.active = true;
  upload.size = static_cast<std::int64_t>(opened.file->Length());
  upload.file = std::move(opened.file);
  upload.sent = 0;
  upload.sentCrc = 0;
  upload.grew = false;
  upload.ended = false;
  upload.path = path;
  ShowBarAtZero(toolkit_, kUploadBar[slot]);
  wire_->Announce(slot);
}

int UploadStart::FreeSlot() const {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!state_.uploads[slot].active) return slot;
  }
  return -1;
}

void UploadStart::Announce(int slot) {
  state_.headerText = EncodeSizeHeader(static_cast<std::uint64_t>(state_.uploads[slot].size));
  state_.headerPending = true;
  state_.announcedUpload = slot;
  StartStream(state_.nameStream, ToWire(state_.chosenPath));
}

void UploadStart::LogNameSent() {
  const int slot = state_.announcedUpload;
  window_.LogAppend(UploadStartedLine(slot + 1, state_.uploads[slot].path));
}
