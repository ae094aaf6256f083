#include "session/fast_end.h"

#include <chrono>
#include <utility>

#include "chat/chat.h"
#include "exchange/exchange_state.h"
#include "ports/line_rate_control.h"
#include "ports/serial_link.h"
#include "ports/window_ops.h"
#include "session/rate_report_line.h"
#include "transfer/transfer.h"
#include "transfer/transfer_texts.h"

namespace {

constexpr char kSwitchedLine[] = "[DEBUG] Karşı taraf da SeriAktar: hızlı moda geçildi";
constexpr char kModeStatus[] = "Hızlı mod";

}  // namespace

FastEnd::FastEnd(const FastSettings& agreed, SerialLink& link, Timers& timers, ExchangeState& state, Chat& chat,
                 Transfer& transfer, WindowOps& window, TransferStatus& status, std::function<void()> peerGone,
                 LineRateControl* lineRates)
    : link_(link),
      timers_(timers),
      state_(state),
      chat_(chat),
      transfer_(transfer),
      window_(window),
      status_(status),
      peerGone_(std::move(peerGone)),
      lineRates_(lineRates),
      peerTellsOutcomes_(agreed.peerReportsOutcomes),
      session_(agreed, *this, *this, *this),
      sources_{SlotSource(transfer, 0), SlotSource(transfer, 1), SlotSource(transfer, 2)},
      wake_(timers.Make([this] {
        session_.OnTimer(Now());
        AfterEngine();
      })) {}

FastEnd::~FastEnd() = default;

void FastEnd::Start(std::string_view fastBytes) {
  link_.GatherReads(kGatherReads);
  session_.Start(Now());
  window_.LogAppend(kSwitchedLine);
  chat_.UseWire(*this);
  transfer_.UseWires(*this, *this);
  CarryOverChat();
  CarryOverFiles();
  status_.UseLine(*this);
  session_.OnBytes(fastBytes, Now());
  // Last, so that a file dialog opened here finds the fast mode whole.
  ServeBrowseRequests();
}

// Texts half sent go again whole; the peer drops what it had of them. A typing notice still to go
// goes as well.
void FastEnd::CarryOverChat() {
  if (std::exchange(state_.nickStream.sending, false)) SendNick(state_.ownNick);
  if (std::exchange(state_.typingPending, false)) SendTyping();
  if (std::exchange(state_.msgStream.sending, false)) SendMessage(state_.ownMessage);
  state_.nickIn.clear();
  state_.msgIn.clear();
  state_.nameIn.clear();
}

// A file whose announcement was not finished is announced anew; one announced goes on from its next
// byte, and one whose close notice had not gone is closed; the closes check the whole file, the
// bytes that crossed before the switch included. Open downloads go on in their slots.
void FastEnd::CarryOverFiles() {
  const bool announcing = state_.headerPending || state_.nameStream.sending;
  state_.headerPending = false;
  state_.nameStream.sending = false;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    UploadSlot& upload = state_.uploads[slot];
    if (!upload.active) continue;
    if (announcing && slot == state_.announcedUpload) {
      Announce(slot);
    } else {
      sources_[slot].Begin(false);
      session_.ContinueUpload(slot + 1, upload.delivered, sources_[slot]);
    }
  }
  if (std::exchange(state_.closePending, false)) {
    const int slot = state_.closeText[1] - '1';
    const UploadSlot& upload = state_.uploads[slot];
    sources_[slot].Begin(true);
    session_.ContinueUpload(slot + 1, upload.delivered, sources_[slot]);
  }
  // A download refused before the switch had no way to say so: it says so now.
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const DownloadSlot& download = state_.downloads[slot];
    if (!download.active) continue;
    session_.ContinueDownload(slot + 1);
    if (download.failed) Outcome(slot, FileOutcome::NotStored, {});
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
// the wake-ups cost: gathering would only hold its acknowledgements back.
void FastEnd::FollowLineSpeed() {
  link_.GatherReads(session_.clockSpeed() > 1 ? std::chrono::microseconds(0) : kGatherReads);
}

void FastEnd::ServeBrowseRequests() { transfer_.ServeBrowseRequests(); }

Instant FastEnd::Now() const { return timers_.Now().time_since_epoch(); }

std::string FastEnd::Mode() const {
  const int lineRate = session_.lineRate();
  return lineRate > 0 ? std::string(kModeStatus) + " · " + std::to_string(lineRate) + " baud" : kModeStatus;
}

std::size_t FastEnd::SlotSource::Read(std::span<char> into) {
  if (ended_) return 0;
  return transfer_.ReadUpload(slot_, into, ended_);
}

void FastEnd::Write(std::string_view bytes) { link_.Write(bytes); }

std::size_t FastEnd::Unsent() const { return link_.Unsent(); }

// The engine asks only when the session gave it a rate to change from, which it does with a control.
std::string FastEnd::SetRate(int baud) { return lineRates_->SetLineRate(baud); }

void FastEnd::WakeAt(Instant at) {
  const Instant now = Now();
  wake_->Start(at <= now ? std::chrono::milliseconds(0) : std::chrono::ceil<std::chrono::milliseconds>(at - now));
}

void FastEnd::AcceptPeerNick(std::string_view nick) { chat_.ShowPeerNick(std::string(nick)); }

void FastEnd::LogTypingNotice() { chat_.LogTypingNotice(); }

void FastEnd::LogPeerMessage(std::string_view message) { chat_.ShowPeerMessage(std::string(message)); }

void FastEnd::AcceptDownload(int slot, std::uint64_t size, std::string_view name) {
  transfer_.OpenDownload(slot - 1, size, std::string(name));
}

void FastEnd::WriteDownloadData(int slot, std::string_view bytes) { transfer_.WriteDownloadData(slot, bytes, true); }

void FastEnd::CloseDownload(int slot, const DownloadEnd& end) { transfer_.CloseDownload(slot - 1, end); }

// An upload whose end came before the switch has no file left to finish. One whose peer tells what
// became of it waits for that.
void FastEnd::UploadFinished(int slot) {
  if (!state_.uploads[slot - 1].active) return;
  if (peerTellsOutcomes_) {
    awaitingOutcome_[slot - 1] = true;
  } else {
    transfer_.FinishUpload(slot - 1);
  }
}

// An outcome of a file whose end the legacy exchange had read has no slot waiting for it: the slot
// may hold a new file by now.
void FastEnd::UploadOutcome(int slot, FileOutcome outcome, std::string_view reason, bool stopped) {
  if (!state_.uploads[slot - 1].active) return;
  if (!stopped && !std::exchange(awaitingOutcome_[slot - 1], false)) return;
  transfer_.FinishUpload(slot - 1, {.outcome = outcome, .reason = std::string(reason), .stopped = stopped});
  status_.Refresh();
}

void FastEnd::PeerGone() { peerGone_(); }

void FastEnd::LineRateChanged(const RateReport& report) {
  window_.LogAppend(RateReportLine(report));
  status_.Refresh();
}

void FastEnd::SendNick(const std::string& nick) { session_.SendNick(nick); }

void FastEnd::SendMessage(const std::string& message) { session_.SendMessage(message); }

void FastEnd::SendTyping() { session_.SendTyping(); }

void FastEnd::Outcome(int slot, FileOutcome outcome, std::string_view reason) {
  session_.ReportOutcome(slot + 1, outcome, reason);
}

void FastEnd::Announce(int slot) {
  const UploadSlot& upload = state_.uploads[slot];
  sources_[slot].Begin(false);
  session_.StartUpload(slot + 1, static_cast<std::uint64_t>(upload.size), upload.sentName, sources_[slot]);
  window_.LogAppend(UploadStartedLine(slot + 1, upload.path));
}
