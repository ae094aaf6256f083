#pragma once

#include <cstdint>
#include <string_view>

#include "fast/fast_port.h"
#include "fast/rate_change.h"
#include "ports/file_transfer.h"

// What the session hands to the chat and the file transfer. Slots are 0 to kSlotCount - 1; the
// peer's upload slot n is this end's download slot n. Text is UTF-8 as the peer sent it, not checked.
class FastEvents {
 public:
  virtual void AcceptPeerNick(std::string_view nick) = 0;
  virtual void LogTypingNotice() = 0;
  virtual void LogPeerMessage(std::string_view message) = 0;
  virtual void AcceptDownload(int slot, const FileAnnouncement& file) = 0;
  virtual void WriteDownloadData(int slot, std::string_view bytes) = 0;
  virtual void CloseDownload(int slot, const DownloadEnd& end) = 0;
  // The end of an upload's file has been read and the slot is free: at once with a peer that tells
  // what became of each file (UploadOutcome follows), else once the peer has acknowledged everything
  // of the file, its close included.
  virtual void UploadFinished(int slot) = 0;
  // The peer, which said it would, tells what became of a file this end sent in `slot`: the oldest
  // one read to its end (UploadFinished) whose outcome had not come, or, when `stopped`, the one
  // still being sent, which the peer could not store and which has been stopped and closed there.
  virtual void UploadOutcome(int slot, FileOutcome outcome, std::string_view reason, bool stopped) = 0;
  // The peer has cancelled the file it sends in download slot `slot`: what still comes for it is
  // dropped, and its close frees the slot.
  virtual void DownloadCancelled(int slot) = 0;
  // The peer has cancelled the file this end sends in `slot`: it was stopped where it was, and its
  // close follows; or its end had gone, and no outcome comes for it.
  virtual void UploadCancelled(int slot) = 0;
  // Resuming. A file announced for resuming, with its sender's date: what this end keeps of it, for
  // the sender to check. Its sender then goes on from byte `offset` (StartDownload), the kept
  // length or 0; nothing of the file comes before that.
  virtual KeptPart AcceptResumableDownload(int slot, const FileAnnouncement& file, FileTime modified) = 0;
  virtual void StartDownload(int slot, std::uint64_t offset) = 0;
  // The receiver of the file this end announced in upload slot `slot` for resuming keeps `kept` of
  // it: the offset its data go on from, at most the kept length, read through the source.
  virtual std::uint64_t ResumeUpload(int slot, const KeptPart& kept) = 0;
  // No frame has come from the peer for the time-out: the link is lost, and this end falls silent
  // too. The peer may come back, but only through a new start.
  virtual void PeerGone() = 0;
  // The peer has said farewell: it is ending in order, and nothing more of it will come.
  virtual void PeerLeft() = 0;
  // A try of another line rate has ended, well or not.
  virtual void LineRateChanged(const RateReport& report) = 0;

 protected:
  ~FastEvents() = default;
};
