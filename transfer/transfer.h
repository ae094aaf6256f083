#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "exchange/exchange_hooks.h"
#include "transfer/cancel_wire.h"
#include "transfer/download_slots.h"
#include "transfer/download_wire.h"
#include "transfer/transfer_slots.h"
#include "transfer/upload_pump.h"
#include "transfer/upload_start.h"
#include "transfer/upload_wire.h"

class FileAccess;
class LegacySends;
class Timers;
class Toolkit;
class WindowOps;

// The file transfer: three upload slots fed by the Browse button and three download slots fed by the
// peer's announcements. The token exchange reaches it through its hooks; the fast mode through the
// calls below them, which take the same slots, names, log lines and bars. The slots are its own:
// others read them (transferSlots), only the transfer writes them.
class Transfer final : public TransferHooks {
 public:
  Transfer(LegacySends& legacy, WindowOps& window, Toolkit& toolkit, FileAccess& files, Timers& timers);

  const TransferSlots& transferSlots() const { return slots_; }

  // btnGozat: only raises the request; a later turn serves it.
  void OnBrowseClicked();
  // Files dropped on the window: each is served on a browse turn of its own, in the order given.
  void OnFilesDropped(const std::vector<std::string>& paths);

  bool BrowseDue() const override { return start_.BrowseDue(); }
  void ServeBrowseRequest() override;
  void LogNameSent(int slot) override { start_.LogNameSent(slot); }
  bool UploadsActive() const override { return pump_.AnyActive(); }
  UploadBytes PumpUploads(int turn) override { return pump_.PumpUploads(turn); }

  void AcceptDownload(const std::string& name, std::uint64_t size) override { downloads_.AcceptDownload(name, size); }
  void WriteDownloadData(int slot, std::string_view bytes, bool wellFormed) override {
    downloads_.WriteDownloadData(slot, bytes, wellFormed);
  }
  void CloseDownload(int slot) override { downloads_.Close(slot, std::nullopt); }

  // The fast mode. Names are UTF-8.
  void UseWires(UploadWire& uploads, DownloadWire& downloads) {
    start_.UseWire(uploads);
    downloads_.UseWire(downloads);
  }
  // Serves every raised request and dropped file at once, as the legacy exchange does on its turns.
  void ServeBrowseRequests();
  // Queued files take the slots that have freed up.
  void StartQueuedUploads() { start_.StartQueued(); }
  std::size_t ReadUpload(int slot, std::span<char> into, bool& ended) { return pump_.ReadInto(slot, into, ended); }
  void FinishUpload(int slot) { pump_.Finish(slot); }
  // The same, with what the peer said became of the file; its reason is the peer's text.
  void FinishUpload(int slot, PeerOutcome peer);
  // A size beyond what any file can have (a hostile announcement) stays as announced: the file then
  // ends short of it and is logged as such, with the number the peer sent. A relative name keeps its
  // folders below the working folder.
  void OpenDownload(int slot, const FileAnnouncement& file) { downloads_.Open(slot, file, Folders::Kept); }
  void CloseDownload(int slot, const DownloadEnd& end) { downloads_.Close(slot, end); }

  // The peer has gone: every file in flight, both ways, gets its closing line, saying how far it got.
  void PeerGone() {
    pump_.PeerGone();
    downloads_.PeerGone();
  }
  // Cancelling, from either end. The user cancels the file of upload slot 0..2 while its bytes are
  // still being sent, or that of download slot 0..2 while it is being received, keeping or removing
  // what arrived; false when there is none (an upload whose bytes have all gone says so in the log).
  bool CancelUpload(int slot);
  bool CancelDownload(int slot, PartChoice part);
  // From now on cancels are told on `wire`; one the legacy pump had still to carry out goes there.
  void UseCancelWire(CancelWire& wire);
  // The peer cancelled the file it sends in download slot 0..2, whose part is kept, or the one this
  // end sends in upload slot 0..2, which has stopped.
  void DownloadCancelledByPeer(int slot) { downloads_.Cancel(slot, PartChoice::Keep, Canceller::Peer); }
  void UploadCancelledByPeer(int slot);

  // The link to the peer is lost for now, and is back. Until files can be taken up again where they
  // stopped, a lost link cuts every file in flight as a gone peer does, and nothing is left to take
  // up when it is back.
  void LinkLost() {
    PeerGone();
    CloseFiles();
  }
  void LinkBack() {}
  // As the program ends: every received file keeps exactly the bytes that arrived, on disk, and
  // every file being sent is closed.
  void CloseFiles();

 private:
  WindowOps& window_;
  TransferSlots slots_;
  UploadStart start_;
  UploadPump pump_;
  DownloadSlots downloads_;
  LegacyCancel legacyCancel_;
  CancelWire* cancelWire_ = &legacyCancel_;
};
