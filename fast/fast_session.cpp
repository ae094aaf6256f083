#include "fast/fast_session.h"

#include <algorithm>
#include <utility>
#include <variant>

#include "compression/block_compressor.h"

namespace {

template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Clang 14 does not deduce an aggregate's template arguments by itself.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

std::size_t SlotIndex(int slot) { return static_cast<std::size_t>(slot); }

// File data go compressed to a peer that takes them, at a level that keeps up with the line.
int FileDataLevel(bool peerTakesCompressed, int charactersPerSecond) {
  return peerTakesCompressed ? CompressionLevelFor(charactersPerSecond) : 0;
}

}  // namespace

FastSession::FastSession(const FastSettings& settings, FastPort& port, FastTimer& timer, FastEvents& events)
    : settings_(settings),
      events_(events),
      transport_(settings, port, timer, *this, this),
      rates_({.startRate = settings.lineRate, .highestRate = settings.highestRate, .tiebreak = settings.rateTiebreak}, *this) {
  outgoing_.SetCompressionLevel(FileDataLevel(settings.peerTakesCompressed, settings.charactersPerSecond));
}

// The statement of this end's rates is queued before the opening goes, which then asks for the turn
// that sends it.
void FastSession::Start(Instant now) {
  rates_.Start();
  transport_.Start(now);
}

bool FastSession::SendNick(std::string_view utf8) { return WakeIf(outgoing_.Queue(NickMessage{std::string(utf8)})); }

void FastSession::SendTyping() { WakeIf(outgoing_.Queue(TypingMessage{})); }

bool FastSession::SendMessage(std::string_view utf8) { return WakeIf(outgoing_.Queue(ChatMessage{std::string(utf8)})); }

bool FastSession::StartUpload(int slot, const FileAnnouncement& file, UploadSource& source,
                              std::optional<FileTime> modified) {
  if (!modified || !Resumes()) return WakeIf(outgoing_.StartUpload(slot, file, source));
  if (!ValidSlot(slot) || UploadBusy(slot) || !outgoing_.Queue(ResumableAnnounceMessage{slot, file, *modified})) return false;
  awaitingAnswer_[SlotIndex(slot)] = {.source = &source, .size = file.size};
  return WakeIf(true);
}

bool FastSession::ReportOutcome(int slot, FileOutcome outcome, std::string_view reason) {
  return WakeIf(outgoing_.Queue(OutcomeMessage{slot, outcome, std::string(reason)}));
}

bool FastSession::ContinueUpload(int slot, UploadSource& source) { return WakeIf(outgoing_.ContinueUpload(slot, source)); }

bool FastSession::ContinueDownload(int slot) {
  if (!ValidSlot(slot) || std::exchange(downloadOpen_[SlotIndex(slot)], true)) return false;
  downloads_[SlotIndex(slot)].Open();
  return true;
}

void FastSession::SayFarewell() {
  WakeIf(outgoing_.Queue(FarewellMessage{}));
  farewellEnd_ = outgoing_.QueuedThrough(kChatChannel);
}

bool FastSession::farewellHeard() const { return farewellEnd_ && AcknowledgedThrough(*farewellEnd_); }

bool FastSession::CancelUpload(int slot) {
  if (ValidSlot(slot) && awaitingAnswer_[SlotIndex(slot)].source) {
    awaitingAnswer_[SlotIndex(slot)].cancelled = true;
    return true;
  }
  if (!outgoing_.UploadBusy(slot)) return false;
  if (settings_.peerResumes) {
    outgoing_.Queue(UploadCancelMessage{slot});
  } else if (settings_.peerReportsOutcomes) {
    ++untold_[SlotIndex(slot)];
    ++cancelledUntold_[SlotIndex(slot)];
  }
  return WakeIf(outgoing_.StopUpload(slot));
}

bool FastSession::CancelDownload(int slot, std::string_view reasonWithoutCancel) {
  if (!ValidSlot(slot) || !downloadOpen_[SlotIndex(slot)] || std::exchange(downloadCancelled_[SlotIndex(slot)], true)) {
    return false;
  }
  if (settings_.peerResumes) return WakeIf(outgoing_.Queue(DownloadCancelMessage{slot}));
  return ReportOutcome(slot, FileOutcome::NotStored, reasonWithoutCancel);
}

std::size_t FastSession::heldBytes() const {
  std::size_t held = transport_.heldBytes();
  for (const MessageReader& reader : messages_) held += reader.heldBytes();
  return held;
}

FastCounters FastSession::counters() const {
  FastCounters counters;
  static_cast<TransportCounters&>(counters) = transport_.counters();
  counters.messagesRejected = messagesRejected_;
  counters.fileBytesSent = fileBytesSent_;
  counters.fileBytesReceived = fileBytesReceived_;
  for (const MessageReader& reader : messages_) counters.messagesRejected += reader.rejected();
  return counters;
}

bool FastSession::WakeIf(bool queued) {
  if (queued) transport_.WakeNow();
  return queued;
}

// Sending.

std::size_t FastSession::TakeStreamBytes(Channel channel, std::size_t room, std::string& out) {
  const OutgoingStream::Taken taken = outgoing_.Take(channel, room, out);
  OnUploadsRead(taken.finishedSlots);
  fileBytesSent_ += taken.fileBytes;
  sentShrink_.Add(transport_.now(), transport_.now(), taken.fileBytes, taken.fileBodyBytes);
  return taken.fileBodyBytes;
}

// A peer that tells the outcome proves the delivery itself; of another, only the acknowledgement of
// the close shows that the file's last bytes have not been lost with the peer.
void FastSession::OnUploadsRead(const std::vector<int>& slots) {
  for (const int slot : slots) {
    if (settings_.peerReportsOutcomes) {
      ++untold_[SlotIndex(slot)];
      events_.UploadFinished(slot);
    } else {
      closing_.push_back({.slot = slot, .end = outgoing_.QueuedThrough(kTransferChannel)});
    }
  }
}

void FastSession::OnStreamAcknowledged(Channel channel, std::uint32_t through) {
  acknowledged_[ChannelIndex(channel)] = through;
  if (channel == kTransferChannel) FinishAcknowledgedUploads();
}

void FastSession::FinishAcknowledgedUploads() {
  const std::uint32_t acknowledged = acknowledged_[ChannelIndex(kTransferChannel)];
  while (!closing_.empty() && !StreamBefore(acknowledged, closing_.front().end)) {
    const int slot = closing_.front().slot;
    closing_.pop_front();
    events_.UploadFinished(slot);
  }
}

// Receiving.

void FastSession::OnStreamBytes(Channel channel, std::string_view bytes) {
  messages_[ChannelIndex(channel)].Feed(bytes, [this](Message message) { OnMessage(std::move(message)); });
}

void FastSession::OnMessage(Message message) {
  std::visit(Overloaded{
                 [this](NickMessage& m) { events_.AcceptPeerNick(m.text); },
                 [this](TypingMessage&) { events_.LogTypingNotice(); },
                 [this](ChatMessage& m) { events_.LogPeerMessage(m.text); },
                 [this](AnnounceMessage& m) { OnAnnounce(m); },
                 [this](DataMessage& m) { OnDownloadData(m.slot, std::move(m.bytes), false); },
                 [this](CompressedDataMessage& m) { OnDownloadData(m.slot, std::move(m.block), true); },
                 [this](CloseMessage& m) { OnDownloadClose(m); },
                 [this](OutcomeMessage& m) { OnUploadOutcome(m); },
                 [this](RatesMessage& m) { rates_.OnMessage(m); },
                 [this](RateStepMessage& m) { rates_.OnMessage(m, transport_.now()); },
                 [this](FarewellMessage&) { events_.PeerLeft(); },
                 [this](UploadCancelMessage& m) { OnUploadCancel(m.slot); },
                 [this](DownloadCancelMessage& m) { OnDownloadCancel(m.slot); },
                 [this](ResumableAnnounceMessage& m) { OnResumableAnnounce(m); },
                 [this](ResumeAnswerMessage& m) { OnResumeAnswer(m); },
                 [this](ResumeStartMessage& m) { OnResumeStart(m); },
             },
             message);
}

// A conforming peer closes a slot before it announces the next file in it.
void FastSession::OnAnnounce(const AnnounceMessage& announce) {
  awaitingStart_[SlotIndex(announce.slot)].reset();
  if (std::exchange(downloadOpen_[SlotIndex(announce.slot)], true)) {
    events_.CloseDownload(announce.slot, {.sent = std::nullopt});
  }
  downloadCancelled_[SlotIndex(announce.slot)] = false;
  downloads_[SlotIndex(announce.slot)].Open(announce.file.size);
  events_.AcceptDownload(announce.slot, announce.file);
}

// A block that breaks the file's compressed data (or comes compressed to an end that never said it
// takes such) ends what the file receives: the rest is dropped, and the close finds it short.
void FastSession::OnDownloadData(int slot, std::string body, bool compressed) {
  if (downloadCancelled_[SlotIndex(slot)]) return;
  FileBlockDecoder& download = downloads_[SlotIndex(slot)];
  if (compressed && !settings_.takesCompressed) download.Refuse();
  const std::size_t bodyBytes = body.size();
  std::optional<std::string> bytes;
  if (downloadOpen_[SlotIndex(slot)]) bytes = download.Take(std::move(body), compressed);
  if (!bytes) {
    ++messagesRejected_;
    return;
  }
  receivedShrink_.Add(transport_.now(), transport_.now(), bytes->size(), bodyBytes);
  fileBytesReceived_ += bytes->size();
  if (!bytes->empty()) events_.WriteDownloadData(slot, *bytes);
}

void FastSession::OnDownloadClose(const CloseMessage& close) {
  if (!std::exchange(downloadOpen_[SlotIndex(close.slot)], false)) {
    ++messagesRejected_;
    return;
  }
  downloadCancelled_[SlotIndex(close.slot)] = false;
  events_.CloseDownload(close.slot, {.sent = close.check});
}

// Only a peer that promised to tell speaks of a known file: another may name one sent before. An
// outcome is for the oldest file of the slot read to its end, or else for the file still being sent:
// one the peer could not store is not sent on, and none can have been stored before its close.
void FastSession::OnUploadOutcome(const OutcomeMessage& outcome) {
  if (OutcomeOfCancelled(outcome.slot)) return;
  int& untold = untold_[SlotIndex(outcome.slot)];
  const bool stops = untold == 0 && outcome.outcome == FileOutcome::NotStored && UploadBusy(outcome.slot);
  if (!settings_.peerReportsOutcomes || (untold == 0 && !stops)) {
    ++messagesRejected_;
    return;
  }
  if (stops && awaitingAnswer_[SlotIndex(outcome.slot)].cancelled) {
    EndCancelledBeforeStart(outcome.slot, {});
    return;
  }
  if (stops && awaitingAnswer_[SlotIndex(outcome.slot)].source) {
    BeginResumedUpload(outcome.slot, 0);  // its empty close ends the file at the peer
    WakeIf(outgoing_.StopUpload(outcome.slot));
  } else if (stops) {
    WakeIf(outgoing_.StopUpload(outcome.slot));
  } else {
    --untold;
  }
  events_.UploadOutcome(outcome.slot, outcome.outcome, outcome.reason, stops);
}

bool FastSession::OutcomeOfCancelled(int slot) {
  int& cancelled = cancelledUntold_[SlotIndex(slot)];
  if (!settings_.peerReportsOutcomes || cancelled == 0) return false;
  --cancelled;
  --untold_[SlotIndex(slot)];
  return true;
}

// The sender's close still follows its cancel: until then the slot stays open, and the data still
// on their way are dropped.
void FastSession::OnUploadCancel(int slot) {
  if (!settings_.peerResumes || !downloadOpen_[SlotIndex(slot)]) {
    ++messagesRejected_;
    return;
  }
  if (std::exchange(downloadCancelled_[SlotIndex(slot)], true)) return;
  events_.DownloadCancelled(slot);
}

// A cancel takes the place of the file's outcome: none comes for it.
void FastSession::OnDownloadCancel(int slot) {
  int& untold = untold_[SlotIndex(slot)];
  const bool known = settings_.peerResumes && (untold > 0 || ForgetClosing(slot) || WakeIf(outgoing_.StopUpload(slot)));
  if (!known) {
    ++messagesRejected_;
    return;
  }
  if (untold > 0) --untold;
  events_.UploadCancelled(slot);
}

// A file whose end went to a peer that tells no outcomes waits for the acknowledgement of its close.
bool FastSession::ForgetClosing(int slot) {
  const auto closing = std::find_if(closing_.begin(), closing_.end(), [slot](const Closing& c) { return c.slot == slot; });
  if (closing == closing_.end()) return false;
  closing_.erase(closing);
  return true;
}

// Resuming.

// The answer tells the sender where the kept part ends; the data wait for the sender's start.
void FastSession::OnResumableAnnounce(const ResumableAnnounceMessage& announce) {
  const std::size_t slot = SlotIndex(announce.slot);
  if (!Resumes()) {
    ++messagesRejected_;
    return;
  }
  if (std::exchange(downloadOpen_[slot], false)) events_.CloseDownload(announce.slot, {.sent = std::nullopt});
  const KeptPart kept = events_.AcceptResumableDownload(announce.slot, announce.file, announce.modified);
  awaitingStart_[slot] = announce.file.size;
  WakeIf(outgoing_.Queue(ResumeAnswerMessage{announce.slot, kept}));
}

// One answer per announcement, for a file that was announced so, and no kept part beyond its size.
void FastSession::OnResumeAnswer(const ResumeAnswerMessage& answer) {
  const AwaitedAnswer& awaited = awaitingAnswer_[SlotIndex(answer.slot)];
  if (!awaited.source || answer.kept.prefix.length > awaited.size) {
    ++messagesRejected_;
    return;
  }
  if (awaited.cancelled) {
    EndCancelledBeforeStart(answer.slot, answer.kept.prefix);
    return;
  }
  const std::uint64_t offset = events_.ResumeUpload(answer.slot, answer.kept);
  BeginResumedUpload(answer.slot, std::min(offset, answer.kept.prefix.length));
}

void FastSession::BeginResumedUpload(int slot, std::uint64_t offset) {
  AwaitedAnswer& awaited = awaitingAnswer_[SlotIndex(slot)];
  outgoing_.Queue(ResumeStartMessage{slot, offset});
  outgoing_.BeginUpload(slot, *awaited.source, awaited.size);
  awaited = {};
  WakeIf(true);
}

void FastSession::EndCancelledBeforeStart(int slot, const FileCheck& kept) {
  outgoing_.Queue(ResumeStartMessage{slot, kept.length});
  outgoing_.Queue(UploadCancelMessage{slot});
  outgoing_.Queue(CloseMessage{slot, kept});
  awaitingAnswer_[SlotIndex(slot)] = {};
  WakeIf(true);
}

// The transfer judges the offset against what it offered; the data decode to the rest of the file.
void FastSession::OnResumeStart(const ResumeStartMessage& start) {
  const std::size_t slot = SlotIndex(start.slot);
  const std::optional<std::uint64_t> size = std::exchange(awaitingStart_[slot], std::nullopt);
  if (!size) {
    ++messagesRejected_;
    return;
  }
  downloadOpen_[slot] = true;
  downloadCancelled_[slot] = false;
  downloads_[slot].Open(*size - std::min(*size, start.offset));
  events_.StartDownload(start.slot, start.offset);
}

// The rate change.

// The compressor keeps up with the line at its new rate from the next file's frame on.
std::string FastSession::SwitchLineRate(int baud, Instant now) {
  std::string refused = transport_.SwitchRate(baud, now);
  if (refused.empty()) outgoing_.SetCompressionLevel(FileDataLevel(settings_.peerTakesCompressed, baud / kBitsPerCharacter));
  return refused;
}

std::uint32_t FastSession::QueueRateMessage(const Message& message) {
  WakeIf(outgoing_.Queue(message));
  return outgoing_.QueuedThrough(kChatChannel);
}

bool FastSession::WrittenThrough(std::uint32_t end) const {
  return !StreamBefore(outgoing_.TakenThrough(kChatChannel), end);
}

bool FastSession::AcknowledgedThrough(std::uint32_t end) const {
  return !StreamBefore(acknowledged_[ChannelIndex(kChatChannel)], end);
}
