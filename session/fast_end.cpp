#include "session/fast_end.h"

#include <chrono>
#include <utility>

#include "chat/chat.h"
#include "ports/line_rate_control.h"
#include "ports/serial_link.h"
#include "ports/window_ops.h"
#include "session/session_texts.h"
#include "transfer/transfer.h"
#include "transfer/transfer_slots.h"
#include "transfer/transfer_texts.h"

FastEnd::FastEnd(const FastSettings& agreed, SerialLink& link, Timers& timers, Chat& chat, Transfer& transfer,
                 WindowOps& window, TransferStatus& status, PeerNews peerNews, LineRateControl* lineRates)
    : link_(link),
      timers_(timers),
      chat_(chat),
      transfer_(transfer),
      window_(window),
      status_(status),
      peerNews_(std::move(peerNews)),
      lineRates_(lineRates),
      peerTellsOutcomes_(agreed.peerReportsOutcomes),
      session_(agreed, *this, *this, *this),
      sources_{SlotSource(transfer, transfer.transferSlots().uploads[0], 0),
               SlotSource(transfer, transfer.transferSlots().uploads[1], 1),
               SlotSource(transfer, transfer.transferSlots().uploads[2], 2)},
      wake_(timers.Make([this] {
        if (stopped_) return;  // a wake that was already on its way when the link was lost
        session_.OnTimer(Now());
        AfterEngine();
      })) {}

FastEnd::~FastEnd() = default;

void FastEnd::Start(std::string_view fastBytes, const UnsentWork& unsent) {
  link_.GatherReads(kGatherReads);
  session_.Start(Now());
  window_.LogAppend(kSwitchedLine);
  chat_.UseWire(*this);
  transfer_.UseWires(*this, *this);
  chat_.SendAnew(unsent);
  CarryOverFiles(unsent);
  transfer_.UseCancelWire(*this);
  status_.UseLine(*this);
  session_.OnBytes(fastBytes, Now());
  // Last, so that a file dialog opened here finds the fast mode whole.
  transfer_.ServeBrowseRequests();
}

// A file whose announcement was not finished is announced anew; one announced goes on from its next
// byte, and one whose close notice had not gone is closed; the closes check the whole file, the
// bytes that crossed before the switch included (the sources count them). Open downloads go on in
// their slots.
void FastEnd::CarryOverFiles(const UnsentWork& unsent) {
  const TransferSlots& own = transfer_.transferSlots();
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const UploadSlot& upload = own.uploads[slot];
    if (!upload.active) continue;
    if (slot == unsent.announcedUpload) {
      Announce(slot);
    } else {
      sources_[slot].Begin(false);
      session_.ContinueUpload(slot, sources_[slot]);
    }
  }
  if (unsent.closedUpload) {
    const int slot = *unsent.closedUpload;
    sources_[slot].Begin(true);
    session_.ContinueUpload(slot, sources_[slot]);
  }
  // A download refused or cancelled before the switch had no way to say so: it says so now.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const DownloadSlot& download = own.downloads[slot];
    if (!download.active) continue;
    session_.ContinueDownload(slot);
    if (download.failed) {
      Outcome(slot, FileOutcome::NotStored, {});
    } else if (download.cancelled) {
      CancelDownload(slot);
    }
  }
}

void FastEnd::OnDataReceived() {
  session_.OnBytes(link_.ReadAll(), Now());
  AfterEngine();
}

// The engine frees a slot while it fills a frame; the queued file that takes it is announced once
// the engine is done, not from inside it.
void FastEnd::AfterEngine() {
  transfer_.StartQueuedUploads();
  FollowLineSpeed();
}

// A line far faster than its rate (a pair of pseudo-terminals that is not paced) carries more than
// the wake-ups cost: gathering would only hold its acknowledgements back. A clock at twice the rate
// tells too little for that: a single acknowledgement that came early doubles it, as that of a
// short chat-channel frame written twice does, which answers the first copy.
void FastEnd::FollowLineSpeed() {
  constexpr double kFarFaster = 4;
  link_.GatherReads(session_.clockSpeed() >= kFarFaster ? std::chrono::microseconds(0) : kGatherReads);
}

void FastEnd::UserActed() { transfer_.ServeBrowseRequests(); }

Instant FastEnd::Now() const { return timers_.Now().time_since_epoch(); }

std::string FastEnd::Mode() const {
  return FastModeStatus(session_.lineRate());
}

std::size_t FastEnd::SlotSource::Read(std::span<char> into) {
  if (ended_) return 0;
  return transfer_.ReadUpload(slot_, into, ended_);
}

FileCheck FastEnd::SlotSource::Sent() const { return upload_.sent; }

void FastEnd::Stop() {
  stopped_ = true;
  wake_->Stop();
  link_.GatherReads(std::chrono::microseconds(0));  // the legacy exchange answers packet by packet
}

void FastEnd::Write(std::string_view bytes) {
  if (!stopped_) link_.Write(bytes);
}

std::size_t FastEnd::Unsent() const { return link_.Unsent(); }

// The engine asks only when the session gave it a rate to change from, which it does with a control.
// The port words its own refusal: the engine hands the reason on to the log as it is.
std::string FastEnd::SetRate(int baud) {
  const Result<void> set = lineRates_->SetLineRate(baud);
  return set ? std::string() : lineRates_->RateFailureText(set.failure(), baud);
}

void FastEnd::WakeAt(Instant at) {
  if (stopped_) return;
  const Instant now = Now();
  wake_->Start(at <= now ? std::chrono::milliseconds(0) : std::chrono::ceil<std::chrono::milliseconds>(at - now));
}

void FastEnd::AcceptPeerNick(std::string_view nick) { chat_.ShowPeerNick(std::string(nick)); }

void FastEnd::LogTypingNotice() { chat_.LogTypingNotice(); }

void FastEnd::LogPeerMessage(std::string_view message) { chat_.ShowPeerMessage(std::string(message)); }

void FastEnd::AcceptDownload(int slot, const FileAnnouncement& file) {
  transfer_.OpenDownload(slot, file);
}

void FastEnd::WriteDownloadData(int slot, std::string_view bytes) { transfer_.WriteDownloadData(slot, bytes, true); }

void FastEnd::CloseDownload(int slot, const DownloadEnd& end) { transfer_.CloseDownload(slot, end); }

KeptPart FastEnd::AcceptResumableDownload(int slot, const FileAnnouncement& file, FileTime modified) {
  return transfer_.OpenResumableDownload(slot, file, modified);
}

void FastEnd::StartDownload(int slot, std::uint64_t offset) { transfer_.StartDownload(slot, offset); }

std::uint64_t FastEnd::ResumeUpload(int slot, const KeptPart& kept) { return transfer_.ResumeUpload(slot, kept); }

// An upload whose end came before the switch has no file left to finish. One whose peer tells what
// became of it waits for that.
void FastEnd::UploadFinished(int slot) {
  if (!transfer_.transferSlots().uploads[slot].active) return;
  if (peerTellsOutcomes_) {
    awaitingOutcome_[slot] = true;
  } else {
    transfer_.FinishUpload(slot);
  }
}

// An outcome of a file whose end the legacy exchange had read has no slot waiting for it: the slot
// may hold a new file by now.
void FastEnd::UploadOutcome(int slot, FileOutcome outcome, std::string_view reason, bool stopped) {
  if (!transfer_.transferSlots().uploads[slot].active) return;
  if (!stopped && !std::exchange(awaitingOutcome_[slot], false)) return;
  transfer_.FinishUpload(slot, {.outcome = outcome, .reason = std::string(reason), .stopped = stopped});
  status_.Refresh();
}

// A cancelled upload has no outcome to wait for.
void FastEnd::UploadCancelled(int slot) {
  awaitingOutcome_[slot] = false;
  transfer_.UploadCancelledByPeer(slot);
  status_.Refresh();
}

void FastEnd::DownloadCancelled(int slot) { transfer_.DownloadCancelledByPeer(slot); }

bool FastEnd::CancelUpload(int slot) {
  session_.CancelUpload(slot);
  return true;
}

void FastEnd::CancelDownload(int slot) {
  const DownloadSlot& download = transfer_.transferSlots().downloads[slot];
  session_.CancelDownload(slot, DownloadCancelledReason(download.path));
}

void FastEnd::PeerGone() { peerNews_.lost(); }

void FastEnd::PeerLeft() { peerNews_.left(); }

void FastEnd::LineRateChanged(const RateReport& report) {
  window_.LogAppend(RateReportLine(report));
  status_.Refresh();
}

void FastEnd::SendNick(const std::string& nick) { session_.SendNick(nick); }

void FastEnd::SendMessage(const std::string& message) { session_.SendMessage(message); }

void FastEnd::SendTyping() { session_.SendTyping(); }

void FastEnd::Outcome(int slot, FileOutcome outcome, std::string_view reason) {
  session_.ReportOutcome(slot, outcome, reason);
}

void FastEnd::Announce(int slot) {
  const UploadSlot& upload = transfer_.transferSlots().uploads[slot];
  sources_[slot].Begin(false);
  session_.StartUpload(slot, upload.Announcement(), sources_[slot], upload.file->Modified());
  window_.LogAppend(UploadStartedLine(slot, upload.path));
}
