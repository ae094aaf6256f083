#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fast/fast_interfaces.h"
#include "fast/fast_settings.h"
#include "fast/file_block_decoder.h"
#include "fast/messages.h"
#include "fast/outgoing_stream.h"
#include "fast/rate_change.h"
#include "fast/shrink_meter.h"
#include "fast/transport.h"
#include "fast/upload_source.h"

// The transport's counts of frames, and the messages' and files' counts above it.
struct FastCounters : TransportCounters {
  std::uint64_t messagesRejected = 0;  // messages that broke a limit or came for a slot not open
  std::uint64_t fileBytesSent = 0;  // of the files, however they were compressed on the line
  std::uint64_t fileBytesReceived = 0;
};

// One end of the fast mode, between the port and the chat and file transfer: the messages on the
// transport's two streams, each in its kind's channel, the state of each slot, and the line rate's
// change. The transport below carries the streams; everything happens inside the calls below, on the
// caller's thread, and calls that queue work ask the timer for an immediate wake instead of writing
// themselves.
class FastSession final : private StreamEvents, private LineHold, private RateChange::Line {
 public:
  FastSession(const FastSettings& settings, FastPort& port, FastTimer& timer, FastEvents& events);

  // Writes the opening (delimiters and an empty frame) that tells the peer this end has switched.
  void Start(Instant now);
  // Whatever the port delivered, split anywhere.
  void OnBytes(std::string_view bytes, Instant now) { transport_.OnBytes(bytes, now); }
  // The time asked for has come, or the port has drained.
  void OnTimer(Instant now) { transport_.OnTimer(now); }

  // Queueing; false when the text is empty or too long, or the slot is busy or outside 0 to
  // kSlotCount - 1.
  bool SendNick(std::string_view utf8);
  void SendTyping();
  bool SendMessage(std::string_view utf8);
  // With the file's date, to a peer that resumes as this end does, the file is announced for
  // resuming: its data wait for the peer's answer (FastEvents::ResumeUpload).
  bool StartUpload(int slot, const FileAnnouncement& file, UploadSource& source,
                   std::optional<FileTime> modified = std::nullopt);
  bool UploadBusy(int slot) const { return outgoing_.UploadBusy(slot) || awaitingAnswer_[static_cast<std::size_t>(slot)].source; }
  // Tells the peer what became of the file it sent in `slot`; false when the slot is outside 0 to
  // kSlotCount - 1 or the reason too long.
  bool ReportOutcome(int slot, FileOutcome outcome, std::string_view reason);
  // Files that the legacy exchange had under way when the ends switched: the upload goes on without a
  // new announcement, and its close tells the whole file as the source counts it, the bytes sent
  // before the switch included. False when the slot is busy (or open) or outside 0 to kSlotCount - 1.
  bool ContinueUpload(int slot, UploadSource& source);
  bool ContinueDownload(int slot);
  // Tells the peer that this end is ending in order; farewellHeard() once the peer has acknowledged it.
  void SayFarewell();
  bool farewellHeard() const;

  // The user cancels a transfer. An upload still being read stops where it is, and its close
  // follows what has gone into frames; false when the slot has none. A download stops taking what
  // comes for the slot until the sender's close; false when no file is open there or it was
  // cancelled already. A peer that takes the cancel hears it; to another the download is told as not
  // stored, with `reasonWithoutCancel`, as a peer that tells what became of its files understands.
  bool CancelUpload(int slot);
  bool CancelDownload(int slot, std::string_view reasonWithoutCancel);

  FastCounters counters() const;
  // Bytes of the files per second over the last few seconds, counted as the line carried them: the
  // data sent as their frames left the line by its clock, the transfer's bytes received (file data
  // and the few bytes that frame it) as their frames arrived; each times how much the data shrank.
  double SendRate(Instant now) { return transport_.SendRate(now) * sentShrink_.Factor(now); }
  double ReceiveRate(Instant now) { return transport_.ReceiveRate(kTransferChannel, now) * receivedShrink_.Factor(now); }
  // How many times smaller the file data were on the line over the last few seconds, each way.
  double SendShrink(Instant now) { return sentShrink_.Factor(now); }
  double ReceiveShrink(Instant now) { return receivedShrink_.Factor(now); }
  // Characters per second that the line carries, by its clock.
  std::int64_t charactersPerSecond() const { return transport_.charactersPerSecond(); }
  std::size_t framePayload() const { return transport_.framePayload(); }
  // The most still to leave on the line when the next frame is written.
  std::size_t lowWater() const { return transport_.lowWater(); }
  // How many times the line's rate its clock runs at: 1 unless the acknowledgements have shown the line
  // to carry far more.
  double clockSpeed() const { return transport_.clockSpeed(); }
  bool peerGone() const { return transport_.peerGone(); }
  // The baud the line runs at now, as agreed with the peer (0: the rate cannot change).
  int lineRate() const { return rates_.rate(); }
  // Bytes held for the peer's frames and messages not yet complete; bounded whatever arrives.
  std::size_t heldBytes() const;

 private:
  // An upload whose close is queued, and the transfer stream's offset just past it.
  struct Closing {
    int slot = 0;
    std::uint32_t end = 0;
  };

  // StreamEvents.
  bool HasStreamBytes(Channel channel) const override { return outgoing_.Has(channel); }
  std::size_t TakeStreamBytes(Channel channel, std::size_t room, std::string& out) override;
  void OnStreamBytes(Channel channel, std::string_view bytes) override;
  void OnStreamAcknowledged(Channel channel, std::uint32_t through) override;
  void OnPeerSilent() override { events_.PeerGone(); }

  // LineHold: the rate change holds the line while its answer leaves, and the file data while the
  // rate is switched and proved.
  void Advance(Instant now) override { rates_.Advance(now); }
  bool HoldsLine() const override { return rates_.holdsLine(); }
  bool HoldsChannel(Channel channel) const override { return channel == kTransferChannel && rates_.holdsTransfer(); }
  std::optional<Instant> NextDeadline() const override { return rates_.NextDeadline(); }

  // RateChange::Line.
  std::uint32_t QueueRateMessage(const Message& message) override;
  bool WrittenThrough(std::uint32_t end) const override;
  bool AcknowledgedThrough(std::uint32_t end) const override;
  bool LineEmpty(Instant now) const override { return transport_.LineEmpty(now); }
  Instant LastHeard() const override { return transport_.lastHeard(); }
  std::string SwitchLineRate(int baud, Instant now) override;
  void ReportRate(const RateReport& report) override { events_.LineRateChanged(report); }

  void OnMessage(Message message);
  void OnAnnounce(const AnnounceMessage& announce);
  void OnDownloadData(int slot, std::string body, bool compressed);
  void OnDownloadClose(const CloseMessage& close);
  // Uploads whose end was read: the slot is free at once for a peer that tells the outcome, else
  // once the peer has acknowledged the close.
  void OnUploadsRead(const std::vector<int>& slots);
  // An upload is finished once the peer has acknowledged the stream through its close: until then
  // its last bytes may still be lost with the peer.
  void FinishAcknowledgedUploads();
  void OnUploadOutcome(const OutcomeMessage& outcome);
  // The outcome is that of a file this end cancelled, which a peer that hears no cancel still tells.
  bool OutcomeOfCancelled(int slot);
  // The peer cancels the file it sends in download slot `slot`, or the one it receives in upload slot
  // `slot`: the one still being sent, or that whose end went and whose outcome has not come.
  void OnUploadCancel(int slot);
  void OnDownloadCancel(int slot);
  bool ForgetClosing(int slot);
  // Resuming.
  bool Resumes() const { return settings_.resumes && settings_.peerResumes; }
  void OnResumableAnnounce(const ResumableAnnounceMessage& announce);
  void OnResumeAnswer(const ResumeAnswerMessage& answer);
  void OnResumeStart(const ResumeStartMessage& start);
  // The upload in `slot`, announced for resuming, sends its data from byte `offset` on.
  void BeginResumedUpload(int slot, std::uint64_t offset);
  // An upload cancelled while its answer was awaited starts where the receiver's `kept` part ends
  // and is cancelled there, so that part stays as it was for a later resume; nothing is read.
  void EndCancelledBeforeStart(int slot, const FileCheck& kept);
  // Asks for an immediate wake when something was queued; returns `queued`.
  bool WakeIf(bool queued);

  FastSettings settings_;
  FastEvents& events_;
  FastTransport transport_;
  OutgoingStream outgoing_;
  RateChange rates_;
  // By channel: chat, transfer.
  std::array<MessageReader, kChannelCount> messages_;
  std::array<std::uint32_t, kChannelCount> acknowledged_{};  // the stream offset the peer has all before
  std::array<bool, kSlotCount> downloadOpen_{};
  std::array<FileBlockDecoder, kSlotCount> downloads_;
  std::deque<Closing> closing_;  // oldest first
  std::optional<std::uint32_t> farewellEnd_;  // the chat stream's offset just past the farewell, once queued
  // By upload slot: files read to their end whose outcome the peer, which promised to tell, has not
  // told yet. The peer tells in the order the files were closed, so an outcome is for the oldest.
  std::array<int, kSlotCount> untold_{};
  // By upload slot: of the untold files, those this end cancelled, whose outcome is passed over. The
  // transfer starts no file in a slot before the last one's outcome, so they are the oldest.
  std::array<int, kSlotCount> cancelledUntold_{};
  // By download slot: the open file was cancelled; what comes for it until its close is dropped.
  std::array<bool, kSlotCount> downloadCancelled_{};
  // Resuming. By upload slot: a file announced for resuming whose answer has not come.
  struct AwaitedAnswer {
    UploadSource* source = nullptr;
    std::uint64_t size = 0;
    bool cancelled = false;  // its transfer let it go: it ends as soon as the answer has come
  };
  std::array<AwaitedAnswer, kSlotCount> awaitingAnswer_{};
  // By download slot: the size of a file announced for resuming whose start has not come.
  std::array<std::optional<std::uint64_t>, kSlotCount> awaitingStart_{};
  std::uint64_t messagesRejected_ = 0;
  std::uint64_t fileBytesSent_ = 0;
  std::uint64_t fileBytesReceived_ = 0;
  ShrinkMeter sentShrink_;
  ShrinkMeter receivedShrink_;
};
