/*
 * Hands each call to the upload start, the upload pump or the downloads, which all work on the one
 * slots_, declared ahead of them so that it is built first.
 */
#include "transfer/transfer.h"

#include <utility>

#include "transfer/download_names.h"

Transfer::Transfer(LegacySends& legacy, WindowOps& window, Toolkit& toolkit, FileAccess& files, Timers& timers)
    : window_(window),
      start_(slots_, legacy, window, toolkit, files),
      pump_(slots_, legacy, window, toolkit),
      downloads_(slots_, window, toolkit, files, timers) {}

void Transfer::OnBrowseClicked() { slots_.browseRequested = true; }

void Transfer::OnFilesDropped(const std::vector<std::string>& paths) {
  slots_.droppedPaths.insert(slots_.droppedPaths.end(), paths.begin(), paths.end());
}

void Transfer::ServeBrowseRequest() {
  start_.ServeBrowseRequest();
  slots_.browseRequested = false;
}

void Transfer::ServeBrowseRequests() {
  while (start_.BrowseDue()) ServeBrowseRequest();
}

void Transfer::FinishUpload(int slot, PeerOutcome peer) {
  // The text is made well-formed before ShownName sees it; the pump gets this cleaned copy.
  peer.reason = ShownName(WellFormedUtf8(peer.reason));
  pump_.Finish(slot, peer);
}

void Transfer::CloseFiles() {
  for (UploadSlot& upload : slots_.uploads) {
    // Frees the slot without a log line; LinkLost calls PeerGone first for those.
    upload.file.reset();
    upload.active = false;
  }
  downloads_.CloseAll();
}
