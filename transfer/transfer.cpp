#include "transfer/transfer.h"

#include <utility>

#include "exchange/exchange_state.h"
#include "transfer/download_names.h"

Transfer::Transfer(ExchangeState& state, WindowOps& window, Toolkit& toolkit, FileAccess& files,
                   Timers& timers)
    : state_(state),
      start_(state, window, toolkit, files),
      pump_(state, window, toolkit),
      downloads_(state, window, toolkit, files, timers) {}

void Transfer::OnBrowseClicked() { state_.browseRequested = true; }

void Transfer::OnFilesDropped(const std::vector<std::string>& paths) {
  state_.droppedPaths.insert(state_.droppedPaths.end(), paths.begin(), paths.end());
}

void Transfer::ServeBrowseRequests() {
  while (start_.BrowseDue()) {
    start_.ServeBrowseRequest();
    state_.browseRequested = false;
  }
}

void Transfer::FinishUpload(int slot, PeerOutcome peer) {
  peer.reason = ShownName(WellFormedUtf8(peer.reason));
  pump_.Finish(slot, peer);
}

void Transfer::CloseFiles() {
  for (UploadSlot& upload : state_.uploads) {
    upload.file.reset();
    upload.active = false;
  }
  downloads_.CloseAll();
}
