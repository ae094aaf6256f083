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

namespace {

// "/ev/fotoğraflar/" gives "fotoğraflar".
std::string FolderName(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder.substr(folder.find_last_of('/') + 1);
}

}  // namespace

UploadStart::UploadStart(ExchangeState& state, WindowOps& window, Toolkit& toolkit, FileAccess& files)
    : state_(state), window_(window), toolkit_(toolkit), files_(files) {}

bool UploadStart::BrowseDue() const {
  const bool requested = state_.browseRequested || !state_.droppedPaths.empty() || QueuedDue();
  return requested && !state_.headerPending && !state_.nameStream.sending && !state_.closePending;
}

bool UploadStart::QueuedDue() const { return !state_.queuedUploads.empty() && FreeSlot() >= 0; }

std::string UploadStart::NextPath() {
  if (state_.browseRequested) return toolkit_.ChooseFile(kChooseFileTitle);
  std::string dropped = std::move(state_.droppedPaths.front());
  state_.droppedPaths.pop_front();
  return dropped;
}

void UploadStart::ServeBrowseRequest() {
  if (!state_.browseRequested && QueuedDue()) {
    StartOldestQueued();
    return;
  }
  ServeChosen(NextPath());
}

void UploadStart::StartQueued() {
  while (QueuedDue()) StartOldestQueued();
}

void UploadStart::StartOldestQueued() {
  QueuedUpload next = std::move(state_.queuedUploads.front());
  state_.queuedUploads.pop_front();
  Start(std::move(next));
}

void UploadStart::ServeChosen(const std::string& path) {
  if (path.empty()) return;
  if (files_.IsFolder(path)) {
    QueueFolder(path);
    return;
  }
  if (!files_.Exists(path)) {
    toolkit_.ShowMessage(kMissingFileMessage);
    return;
  }
  Start({path, path});
}

void UploadStart::QueueFolder(const std::string& folder) {
  if (wire_ == this) {
    window_.LogAppend(UploadFolderRefusedLine(folder));
    return;
  }
  const std::vector<std::string> files = files_.FilesBelow(folder);
  if (files.empty()) {
    window_.LogAppend(UploadFolderEmptyLine(folder));
    return;
  }
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  const std::string name = FolderName(folder) + "/";
  for (const std::string& file : files) state_.queuedUploads.push_back({base + file, name + file});
  window_.LogAppend(UploadFolderQueuedLine(folder, files.size()));
}

void UploadStart::Start(QueuedUpload next) {
  const int slot = FreeSlot();
  if (slot < 0) {
    state_.queuedUploads.push_back(std::move(next));
    window_.LogAppend(UploadQueuedLine(state_.queuedUploads.back().path, state_.queuedUploads.size()));
    return;
  }
  Result<std::unique_ptr<ReadableFile>> opened = files_.OpenForReading(next.path, 0);
  if (!opened) {
    window_.LogAppend(UploadNotOpenedLine(next.path, files_.Reason(opened.failure())));
    return;
  }
  UploadSlot& upload = state_.uploads[slot];
  upload.active = true;
  upload.size = static_cast<std::int64_t>((*opened)->Length());
  upload.file = std::move(*opened);
  upload.sent = 0;
  upload.delivered = {};
  upload.grew = false;
  upload.ended = false;
  upload.path = std::move(next.path);
  upload.sentName = std::move(next.sentName);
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
  StartStream(state_.nameStream, ToWire(state_.uploads[slot].sentName));
}

void UploadStart::LogNameSent() {
  const int slot = state_.announcedUpload;
  window_.LogAppend(UploadStartedLine(slot + 1, state_.uploads[slot].path));
}
