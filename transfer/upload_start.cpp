/*
 * Takes paths from the file dialog, drops and the queue, and opens each file in an upload slot. A
 * chosen or dropped path goes through ServeChosen, which hands a file to Start and spreads a
 * folder over the queue; queued files go straight to Start. Start fills the first free slot and
 * has wire_ announce it, or queues the file when no slot is free. ServeBrowseRequest counts on
 * BrowseDue having just returned true, since NextPath takes the front of droppedPaths without
 * checking that there is one.
 */
#include "transfer/upload_start.h"

#include "exchange/legacy_sends.h"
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
  // With no slash left, npos + 1 wraps to 0 and the whole name is kept; "/" alone gives an empty
  // name.
  return folder.substr(folder.find_last_of('/') + 1);
}

}  // namespace

UploadStart::UploadStart(TransferSlots& transfer, LegacySends& legacy, WindowOps& window, Toolkit& toolkit,
                         FileAccess& files)
    : slots_(transfer), legacy_(legacy), window_(window), toolkit_(toolkit), files_(files) {}

bool UploadStart::BrowseDue() const {
  // A dropped path is due even with every slot busy, because Start can queue it; a queued file has
  // to wait for a slot, or it would only go round the queue.
  const bool requested = slots_.browseRequested || !slots_.droppedPaths.empty() || QueuedDue();
  return requested && !legacy_.AnnouncementDue();
}

bool UploadStart::QueuedDue() const { return !slots_.queuedUploads.empty() && FreeSlot() >= 0; }

std::string UploadStart::NextPath() {
  if (slots_.browseRequested) return toolkit_.ChooseFile(kChooseFileTitle);
  std::string dropped = std::move(slots_.droppedPaths.front());
  slots_.droppedPaths.pop_front();
  return dropped;
}

void UploadStart::ServeBrowseRequest() {
  if (!slots_.browseRequested && QueuedDue()) {
    StartOldestQueued();
    return;
  }
  ServeChosen(NextPath());
}

// Ends even when files fail to open: each round takes one entry off the queue, and QueuedDue has
// just found a free slot, so Start puts none back.
void UploadStart::StartQueued() {
  while (QueuedDue()) StartOldestQueued();
}

void UploadStart::StartOldestQueued() {
  QueuedUpload next = std::move(slots_.queuedUploads.front());
  slots_.queuedUploads.pop_front();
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
  // Until UseWire is called, wire_ is this object and the legacy announcement is in use, which
  // takes no folders.
  if (wire_ == this) {
    window_.LogAppend(UploadFolderRefusedLine(folder));
    return;
  }
  const std::vector<std::string> files = files_.FilesBelow(folder);
  if (files.empty()) {
    window_.LogAppend(UploadFolderEmptyLine(folder));
    return;
  }
  // For "/ev/foto/" holding "a/b.jpg", the path opened is "/ev/foto/a/b.jpg" and the name sent is
  // "foto/a/b.jpg". ServeChosen has turned away an empty path, so back() is valid.
  const std::string base = folder.back() == '/' ? folder : folder + "/";
  const std::string name = FolderName(folder) + "/";
  for (const std::string& file : files) slots_.queuedUploads.push_back({base + file, name + file});
  window_.LogAppend(UploadFolderQueuedLine(folder, files.size()));
}

void UploadStart::Start(QueuedUpload next) {
  const int slot = FreeSlot();
  if (slot < 0) {
    slots_.queuedUploads.push_back(std::move(next));
    // `next` has been moved from, so the path is read back from the queue, whose size now counts
    // this file too.
    window_.LogAppend(UploadQueuedLine(slots_.queuedUploads.back().path, slots_.queuedUploads.size()));
    return;
  }
  Result<std::unique_ptr<ReadableFile>> opened = files_.OpenForReading(next.path, 0);
  if (!opened) {
    window_.LogAppend(UploadNotOpenedLine(next.path, files_.Reason(opened.failure())));
    return;
  }
  // The slot still holds the state of its previous file, so each field is set anew. The length is
  // read before the file is moved out of `opened`, and the announcement comes last because
  // Announce reads the size and name from the slot.
  UploadSlot& upload = slots_.uploads[slot];
  upload.active = true;
  upload.size = static_cast<std::int64_t>((*opened)->Length());
  upload.file = std::move(*opened);
  upload.sent = {};
  upload.grew = false;
  upload.ended = false;
  upload.cancelled = false;
  upload.path = std::move(next.path);
  upload.sentName = std::move(next.sentName);
  ShowBarAtZero(toolkit_, kUploadBar[slot]);
  wire_->Announce(slot);
}

int UploadStart::FreeSlot() const {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (!slots_.uploads[slot].active) return slot;
  }
  return -1;
}

void UploadStart::Announce(int slot) {
  const UploadSlot& upload = slots_.uploads[slot];
  legacy_.AnnounceUpload(slot, static_cast<std::uint64_t>(upload.size), ToWire(upload.sentName));
}

void UploadStart::LogNameSent(int slot) { window_.LogAppend(UploadStartedLine(slot, slots_.uploads[slot].path)); }
