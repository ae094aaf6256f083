#include "fast/fast_session.h"

#include <algorithm>
#include <utility>

#include "compression/block_compressor.h"
#include "fast/line_timing.h"

namespace {

constexpr std::size_t kLeastPayload = 48;
// The longest a data frame takes on the line, its payload at most as long as the line carries in it:
// 2 KiB at 57600 baud, less on slower lines.
constexpr std::chrono::milliseconds kLongestFrame{360};
// How many times faster than the rate it was given the line's clock may run: a pair of
// pseudo-terminals that is not paced at all carries a thousand times 57600 baud.
constexpr double kFastestClock = 1024;
// On such a line the window grows with the clock, up to this many times, so that the frames in
// flight cover the time an acknowledgement takes to come back.
constexpr double kWidestWindow = 16;
constexpr std::chrono::milliseconds kTimerSpan{8};
// How long an acknowledgement may wait in this end's port (which gathers a burst) and for its timer.
constexpr Duration kAcknowledgementDelay = std::chrono::milliseconds(6);
// Chat may go beyond the window by this much, so a message never waits for file data to be
// acknowledged.
constexpr std::size_t kChatReserve = 2048;
// The opening: delimiters that no line damage of one character can hide, then an empty frame.
constexpr std::string_view kOpeningDelimiters{"\0\0\0", 3};

// File data go compressed to a peer that takes them, at a level that keeps up with the line.
int FileDataLevel(const FastSettings& settings) {
  return settings.peerTakesCompressed ? CompressionLevelFor(settings.charactersPerSecond) : 0;
}

template <typename... Ts>
struct Overloaded : Ts... {
  using Ts::operator()...;
};
// Clang 14 does not deduce an aggregate's template arguments by itself.
template <typename... Ts>
Overloaded(Ts...) -> Overloaded<Ts...>;

}  // namespace

FastSession::FastSession(const FastSettings& settings, FastPort& port, FastTimer& timer, FastEvents& events)
    : settings_(settings),
      port_(port),
      timer_(timer),
      events_(events),
      reader_(std::min(settings.maxPayload, kMaxFramePayload), [this](const DecodedFrame& frame) { OnFrame(frame); }),
      tuner_(kLeastPayload, std::min({settings.peerMaxPayload, settings.windowBytes, kMaxFramePayload})),
      rates_({.startRate = settings.lineRate, .highestRate = settings.highestRate, .tiebreak = settings.rateTiebreak}, *this) {
  outgoing_.SetCompressionLevel(FileDataLevel(settings));
}

void FastSession::Start(Instant now) {
  now_ = now;
  lastHeard_ = now;
  port_.Write(kOpeningDelimiters);
  charactersWritten_ += kOpeningDelimiters.size();
  WriteAckFrame(now);
  rates_.Start(now);
  ScheduleWake(now);
}

void FastSession::OnBytes(std::string_view bytes, Instant now) {
  if (gone_) return;
  now_ = now;
  reader_.Feed(bytes);
  Pump(now);
}

void FastSession::OnTimer(Instant now) {
  if (gone_) return;
  now_ = now;
  CheckPeer(now);
  if (gone_) return;
  FollowClockInWindow(now);
  if (SendWindow::Frame* overdue = sendWindow_.Expire(now, Timeout())) OnOverdue(*overdue);
  Pump(now);
}

// A late acknowledgement is no sign of damage: the frame counts as lost only once it shows as such.
// A probe shows that as well as the frame itself would, for a few characters: the line keeps order,
// so the probe's acknowledgement tells whether the frame before it arrived.
void FastSession::OnOverdue(SendWindow::Frame& frame) {
  roundTrip_.TimedOut();
  if (frame.piece.bytes.empty() || !sendWindow_.HasFrameRoom()) {
    sendWindow_.MarkOverdue(frame);
    return;
  }
  probe_ = Probe{.channel = frame.channel, .offset = frame.piece.offset};
}

bool FastSession::SendNick(std::string_view utf8) { return WakeIf(outgoing_.Queue(NickMessage{std::string(utf8)})); }

void FastSession::SendTyping() { WakeIf(outgoing_.Queue(TypingMessage{})); }

bool FastSession::SendMessage(std::string_view utf8) { return WakeIf(outgoing_.Queue(ChatMessage{std::string(utf8)})); }

bool FastSession::StartUpload(int slot, std::uint64_t size, std::string_view name, UploadSource& source) {
  return WakeIf(outgoing_.StartUpload(slot, size, name, source));
}

bool FastSession::ReportOutcome(int slot, FileOutcome outcome, std::string_view reason) {
  return WakeIf(outgoing_.Queue(OutcomeMessage{slot, outcome, std::string(reason)}));
}

bool FastSession::ContinueUpload(int slot, FileCheck sentSoFar, UploadSource& source) {
  return WakeIf(outgoing_.ContinueUpload(slot, sentSoFar, source));
}

bool FastSession::ContinueDownload(int slot) {
  if (slot < 1 || slot > kSlotCount) return false;
  if (std::exchange(downloadOpen_[static_cast<std::size_t>(slot - 1)], true)) return false;
  downloads_[static_cast<std::size_t>(slot - 1)].Open();
  return true;
}

// A frame never takes much longer on the line than a chat message may wait behind it.
std::size_t FastSession::framePayload() const {
  const auto lineLimit = static_cast<std::size_t>(settings_.charactersPerSecond * kLongestFrame.count() / 1000);
  return std::min(tuner_.payload(), std::max(kLeastPayload, lineLimit * 100));
}

std::size_t FastSession::heldBytes() const {
  std::size_t held = reader_.heldBytes();
  for (const StreamReassembler& reassembler : reassemblers_) held += reassembler.heldBytes();
  for (const MessageReader& reader : messages_) held += reader.heldBytes();
  return held;
}

// Receiving.

void FastSession::OnFrame(const DecodedFrame& frame) {
  if (frame.status != DecodedFrame::Status::Good) ++counters_.framesDamaged;
  const std::size_t previousCharacters = std::exchange(previousFrameCharacters_, frame.lineCharacters);
  if (frame.status == DecodedFrame::Status::Unreadable) return;
  lastHeard_ = now_;
  rates_.Heard(now_);
  const FrameHeader& header = frame.header;
  // The header has a check of its own, so a frame whose payload is damaged still tells what the peer
  // has received: on a noisy line most acknowledgements ride on such frames.
  OnAcknowledgement(header, previousCharacters + frame.lineCharacters);
  if (frame.status == DecodedFrame::Status::Damaged) {
    nakDue_ = true;
    nakSeq_ = header.seq;
    urgentAck_ = true;
    return;
  }
  if (!header.hasData) return;
  ackDue_ = true;
  if (!receiveWindow_.Accept(header.seq)) return;
  // A frame after a gap: the sender learns of the gap at once, not behind a whole data frame.
  if (receiveWindow_.received() != 0) urgentAck_ = true;
  // Counted as it arrives, over its time on the line: what it carries may wait for a frame sent again
  // and then come out at once with it.
  if (header.channel == Channel::Transfer && frame.payload.size() > kPieceOffsetSize) {
    receivedRate_.Add(now_ - LineTime(frame.lineCharacters), now_, frame.payload.size() - kPieceOffsetSize);
  }
  OnPayload(header.channel, frame.payload);
}

void FastSession::OnAcknowledgement(const FrameHeader& header, std::size_t returnCharacters) {
  tuner_.Lost(sendWindow_.Acknowledge(header.ack, header.received, now_));
  FinishAcknowledgedUploads();
  // The round trip is measured against the clock as it stood, which is what the time-outs run on.
  if (const std::optional<SendWindow::Confirmed> confirmed = sendWindow_.TakeConfirmed()) {
    roundTrip_.Measure(confirmed->roundTrip);
    FollowLine(confirmed->writtenThrough, returnCharacters, confirmed->early);
  }
  if (const std::optional<Duration> atMost = sendWindow_.TakeRoundTripAtMost()) roundTrip_.MeasureAtMost(*atMost);
  FollowClockInWindow(now_);
  if (header.hasNak && sendWindow_.Damaged(header.nak, now_)) tuner_.Lost(1);
}

void FastSession::FinishAcknowledgedUploads() {
  while (!closing_.empty() && StreamAcknowledgedThrough(Channel::Transfer, closing_.front().end)) {
    const int slot = closing_.front().slot;
    closing_.pop_front();
    events_.UploadFinished(slot);
  }
}

// The peer acknowledges in the next frame it writes after the data arrived, which it writes once the
// frame it was writing has nearly left; so what is still on the line lies between what was written
// after the confirmed frame, less those two frames of the peer's, and all of it. The clock stands
// unless it leaves that range.
void FastSession::FollowLine(std::uint64_t confirmedThrough, std::size_t returnCharacters, bool early) {
  const std::size_t after = charactersWritten_ - confirmedThrough;
  const Instant latest = now_ + LineTime(after);
  const Instant earliest =
      std::max(now_, latest - LineTime(returnCharacters + settings_.lowWater) - kAcknowledgementDelay);
  // A clock that an acknowledgement overtakes, or that is ahead of what can still be on the line,
  // runs slower than the line: it speeds up, soon for a line that is not paced at all; one behind a
  // stalling line slows back down. Only frames written since the clock last changed its speed tell
  // whether the new speed is right.
  if (confirmedThrough > speedChangedAt_) {
    if (early || lineFreeAt_ > latest) {
      SetClockSpeed(std::min(2 * clockSpeed_, kFastestClock));
    } else if (lineFreeAt_ < earliest && earliest > now_) {
      SetClockSpeed(std::max(clockSpeed_ / 2, 1.0));
    }
  }
  lineFreeAt_ = std::clamp(lineFreeAt_, earliest, latest);
}

void FastSession::SetClockSpeed(double speed) {
  if (speed == clockSpeed_) return;
  clockSpeed_ = speed;
  speedChangedAt_ = charactersWritten_;
}

void FastSession::OnPayload(Channel channel, const std::string& payload) {
  std::optional<StreamPiece> piece = DecodePiece(payload);
  if (!piece) return;
  if (payloadFault_) payloadFault_(piece->bytes);
  const auto index = static_cast<std::size_t>(channel);
  const std::string inOrder = reassemblers_[index].Accept(piece->offset, std::move(piece->bytes));
  messages_[index].Feed(inOrder, [this](Message message) { OnMessage(std::move(message)); });
}

void FastSession::OnMessage(Message message) {
  std::visit(Overloaded{
                 [this](NickMessage& m) { events_.AcceptPeerNick(m.text); },
                 [this](TypingMessage&) { events_.LogTypingNotice(); },
                 [this](ChatMessage& m) { events_.LogPeerMessage(m.text); },
                 [this](AnnounceMessage& m) {
                   // A conforming peer closes a slot before it announces the next file in it.
                   if (std::exchange(downloadOpen_[static_cast<std::size_t>(m.slot - 1)], true)) {
                     events_.CloseDownload(m.slot, {.sent = std::nullopt});
                   }
                   downloads_[static_cast<std::size_t>(m.slot - 1)].Open(m.size);
                   events_.AcceptDownload(m.slot, m.size, m.name);
                 },
                 [this](DataMessage& m) { OnDownloadData(m.slot, std::move(m.bytes), false); },
                 [this](CompressedDataMessage& m) { OnDownloadData(m.slot, std::move(m.block), true); },
                 [this](CloseMessage& m) { OnDownloadClose(m); },
                 [this](OutcomeMessage& m) { OnUploadOutcome(m); },
                 [this](RatesMessage& m) { rates_.OnMessage(m); },
                 [this](RateStepMessage& m) { rates_.OnMessage(m, now_); },
             },
             message);
}

// A block that breaks the file's compressed data (or comes compressed to an end that never said it
// takes such) ends what the file receives: the rest is dropped, and the close finds it short.
void FastSession::OnDownloadData(int slot, std::string body, bool compressed) {
  const auto index = static_cast<std::size_t>(slot - 1);
  FileBlockDecoder& download = downloads_[index];
  if (compressed && !settings_.takesCompressed) download.Refuse();
  const std::size_t bodyBytes = body.size();
  std::optional<std::string> bytes;
  if (downloadOpen_[index]) bytes = download.Take(std::move(body), compressed);
  if (!bytes) {
    ++counters_.messagesRejected;
    return;
  }
  receivedShrink_.Add(now_ - LineTime(bodyBytes), now_, bytes->size(), bodyBytes);
  counters_.fileBytesReceived += bytes->size();
  if (!bytes->empty()) events_.WriteDownloadData(slot, *bytes);
}

void FastSession::OnDownloadClose(const CloseMessage& close) {
  if (!std::exchange(downloadOpen_[static_cast<std::size_t>(close.slot - 1)], false)) {
    ++counters_.messagesRejected;
    return;
  }
  events_.CloseDownload(close.slot, {.sent = close.check});
}

// Only a peer that promised to tell speaks of a known file: another may name one sent before. An
// outcome is for the oldest file of the slot read to its end, or else for the file still being sent:
// one the peer could not store is not sent on, and none can have been stored before its close.
void FastSession::OnUploadOutcome(const OutcomeMessage& outcome) {
  int& untold = untold_[static_cast<std::size_t>(outcome.slot - 1)];
  const bool stops = untold == 0 && outcome.outcome == FileOutcome::NotStored && outgoing_.UploadBusy(outcome.slot);
  if (!settings_.peerReportsOutcomes || (untold == 0 && !stops)) {
    ++counters_.messagesRejected;
    return;
  }
  if (stops) {
    WakeIf(outgoing_.StopUpload(outcome.slot));
  } else {
    --untold;
  }
  events_.UploadOutcome(outcome.slot, outcome.outcome, outcome.reason, stops);
}

// The rate change.

std::uint32_t FastSession::QueueRateMessage(const Message& message) {
  WakeIf(outgoing_.Queue(message));
  return outgoing_.QueuedThrough(Channel::Chat);
}

bool FastSession::WrittenThrough(std::uint32_t end) const {
  return !StreamBefore(outgoing_.TakenThrough(Channel::Chat), end);
}

bool FastSession::AcknowledgedThrough(std::uint32_t end) const { return StreamAcknowledgedThrough(Channel::Chat, end); }

bool FastSession::StreamAcknowledgedThrough(Channel channel, std::uint32_t end) const {
  const auto& cutOff = cutOff_[static_cast<std::size_t>(channel)];
  const bool cutOffBefore = std::ranges::any_of(cutOff, [end](const StreamPiece& piece) { return StreamBefore(piece.offset, end); });
  return !StreamBefore(outgoing_.TakenThrough(channel), end) && !cutOffBefore && !sendWindow_.HoldsBefore(channel, end);
}

bool FastSession::LineEmpty(Instant now) const { return UnsentOnLine(now) == 0; }

// What is still on the line leaves at the new rate, and the timing follows it.
std::string FastSession::SwitchLineRate(int baud, Instant now) {
  std::string refused = port_.SetRate(baud);
  if (!refused.empty()) return refused;
  const std::size_t unsent = UnsentOnLine(now);
  const int oldRate = settings_.charactersPerSecond;
  settings_ = TimedForLine(settings_, baud / kBitsPerCharacter);
  outgoing_.SetCompressionLevel(FileDataLevel(settings_));
  lineFreeAt_ = now + LineTime(unsent);
  roundTrip_ = RoundTrip();
  sendWindow_.ForgetTimeouts();
  // Coming back down from a rate that failed: what was written at it arrived garbled.
  if (settings_.charactersPerSecond < oldRate) sendWindow_.LoseAll();
  return {};
}

void FastSession::ReportRate(const RateReport& report) { events_.LineRateChanged(report); }

FastCounters FastSession::counters() const {
  FastCounters counters = counters_;
  for (const MessageReader& reader : messages_) counters.messagesRejected += reader.rejected();
  return counters;
}

// Sending.

void FastSession::Pump(Instant now) {
  rates_.Advance(now);
  while (!rates_.holdsLine() && UnsentOnLine(now) <= lowWater() && WriteNextFrame(now)) {
  }
  ScheduleWake(now);
}

// News of a damaged or missing frame goes first, on its own; then chat, then file transfer: in each
// a frame known lost, else new data, else a frame whose acknowledgement is overdue (new data that
// arrives shows as well whether the frame before it did); then an acknowledgement or keepalive.
bool FastSession::WriteNextFrame(Instant now) {
  if (urgentAck_) {
    WriteAckFrame(now);
    return true;
  }
  for (const Channel channel : {Channel::Chat, Channel::Transfer}) {
    if (SendWindow::Frame* frame = sendWindow_.NextResend(channel, SendWindow::Resend::Lost)) {
      Resend(*frame, now);
      return true;
    }
    if (WriteNewDataFrame(channel, now)) return true;
    if (SendWindow::Frame* frame = sendWindow_.NextResend(channel, SendWindow::Resend::TimedOut)) {
      Resend(*frame, now);
      return true;
    }
  }
  if (probe_) {
    WriteProbe(now);
    return true;
  }
  if (ackDue_ || nakDue_ || now - lastSent_ >= settings_.keepaliveEvery) {
    WriteAckFrame(now);
    return true;
  }
  return false;
}

bool FastSession::NewDataFits(Channel channel) const {
  if (channel == Channel::Transfer && rates_.holdsTransfer()) return false;
  const auto window = static_cast<std::size_t>(static_cast<double>(settings_.windowBytes) *
                                               std::min(clockSpeed_, kWidestWindow));
  const std::size_t limit = window + (channel == Channel::Chat ? kChatReserve : 0);
  const bool waiting = !cutOff_[static_cast<std::size_t>(channel)].empty() || outgoing_.Has(channel);
  return waiting && sendWindow_.HasRoom(framePayload(), limit);
}

std::size_t FastSession::PieceRoom() const { return framePayload() - kPieceOffsetSize; }

// A frame sent again keeps its number, but under more damage than when it was first sent it carries
// only as much as a new frame would; the rest goes in new frames, ahead of new data.
void FastSession::Resend(SendWindow::Frame& frame, Instant now) {
  FitToLine(frame);
  ++counters_.framesResent;
  counters_.dataCharactersResent += Transmit(frame, now);
}

void FastSession::FitToLine(SendWindow::Frame& frame) {
  StreamPiece rest = sendWindow_.Shorten(frame, PieceRoom());
  if (!rest.bytes.empty()) cutOff_[static_cast<std::size_t>(frame.channel)].push_front(std::move(rest));
}

bool FastSession::WriteNewDataFrame(Channel channel, Instant now) {
  if (!NewDataFits(channel)) return false;
  std::deque<StreamPiece>& cutOff = cutOff_[static_cast<std::size_t>(channel)];
  if (!cutOff.empty()) {
    SendWindow::Frame& frame = sendWindow_.Add(channel, std::move(cutOff.front()));
    cutOff.pop_front();
    FitToLine(frame);
    Transmit(frame, now);
    probe_.reset();
    return true;
  }
  OutgoingStream::Payload payload = outgoing_.Next(channel, PieceRoom());
  for (const int slot : payload.finishedSlots) {
    // A peer that tells the outcome proves the delivery itself; of another, only the acknowledgement
    // of the close shows that the file's last bytes have not been lost with the peer.
    if (settings_.peerReportsOutcomes) {
      ++untold_[static_cast<std::size_t>(slot - 1)];
      events_.UploadFinished(slot);
    } else {
      closing_.push_back({.slot = slot, .end = outgoing_.QueuedThrough(Channel::Transfer)});
    }
  }
  if (payload.bytes.empty()) return !payload.finishedSlots.empty();
  counters_.fileBytesSent += payload.fileBytes;
  SendWindow::Frame& frame = sendWindow_.Add(channel, {.offset = payload.offset, .bytes = std::move(payload.bytes)});
  const std::uint64_t writtenBefore = charactersWritten_;
  Transmit(frame, now);
  // Counted as the line carries them, over the frame's time on it, not as they are written ahead.
  const Instant carried = frame.arrives;
  const Instant written = carried - LineTime(charactersWritten_ - writtenBefore);
  sentRate_.Add(written, carried, payload.fileBodyBytes);
  sentShrink_.Add(written, carried, payload.fileBytes, payload.fileBodyBytes);
  probe_.reset();  // new data shows as well whether what went before it arrived
  return true;
}

// A data frame with no stream bytes, which the peer takes and acknowledges and passes over.
void FastSession::WriteProbe(Instant now) {
  Transmit(sendWindow_.Add(probe_->channel, {.offset = probe_->offset, .bytes = {}}), now);
  probe_.reset();
}

void FastSession::WriteAckFrame(Instant now) {
  WriteFrame(AckHeader(), {});
  lastSent_ = now;
}

std::size_t FastSession::Transmit(SendWindow::Frame& frame, Instant now) {
  FrameHeader header = AckHeader();
  header.hasData = true;
  header.seq = frame.seq;
  header.channel = frame.channel;
  const std::size_t characters = WriteFrame(header, EncodePiece(frame.piece.offset, frame.piece.bytes));
  tuner_.Sent(characters);
  sendWindow_.Sent(frame, {.arrives = now + LineTime(UnsentOnLine(now)), .writtenThrough = charactersWritten_});
  ++counters_.framesSent;
  counters_.dataCharactersSent += characters;
  lastSent_ = now;
  return characters;
}

// A sending is still on the line while fewer characters were written after it than are still to
// leave.
void FastSession::FollowClockInWindow(Instant now) {
  const std::size_t unsent = UnsentOnLine(now);
  sendWindow_.FollowClock([&](std::uint64_t writtenThrough) -> std::optional<Instant> {
    const std::uint64_t after = charactersWritten_ - writtenThrough;
    if (after >= unsent) return std::nullopt;
    return now + LineTime(unsent - static_cast<std::size_t>(after));
  });
}

// The acknowledgement can wait behind the longest frame the peer may be sending, and then needs a
// frame of that length of its own.
ResendTimeout FastSession::Timeout() const {
  return roundTrip_.Timeout(LineTime(2 * EncodedFrameSize(settings_.maxPayload) + lowWater()));
}

std::size_t FastSession::WriteFrame(const FrameHeader& header, std::string_view payload) {
  std::string bytes;
  EncodeFrame(header, payload, bytes);
  port_.Write(bytes);
  charactersWritten_ += bytes.size();
  lineFreeAt_ = std::max(lineFreeAt_, now_) + LineTime(bytes.size());
  ackDue_ = false;
  nakDue_ = false;
  urgentAck_ = false;
  return bytes.size();
}

FrameHeader FastSession::AckHeader() const {
  FrameHeader header;
  header.ack = receiveWindow_.ack();
  header.received = receiveWindow_.received();
  header.hasNak = nakDue_;
  header.nak = nakDue_ ? nakSeq_ : 0;
  return header;
}

std::int64_t FastSession::LineRate() const {
  return static_cast<std::int64_t>(clockSpeed_ * settings_.charactersPerSecond);
}

// A timer wakes this end no sooner than a millisecond or two from now: on a line so fast that a frame
// leaves quicker than that, the next frames are written ahead.
std::size_t FastSession::lowWater() const {
  const auto timerSpan = static_cast<std::size_t>(LineRate() * kTimerSpan.count() / 1000);
  return std::max(settings_.lowWater, timerSpan);
}

Duration FastSession::LineTime(std::size_t characters) const {
  return std::chrono::nanoseconds(1'000'000'000) * static_cast<std::int64_t>(characters) / LineRate();
}

std::size_t FastSession::UnsentOnLine(Instant now) const {
  const Duration left = lineFreeAt_ - now;
  const auto byClock = left.count() <= 0 ? std::size_t{0}
                                         : static_cast<std::size_t>(left * LineRate() /
                                                                    std::chrono::seconds(1));
  return std::max(port_.Unsent(), byClock);
}

void FastSession::CheckPeer(Instant now) {
  if (!settings_.peerKeepsAlive || now - lastHeard_ < settings_.peerGoneAfter) return;
  gone_ = true;
  events_.PeerGone();
}

bool FastSession::WritePending() const {
  return ackDue_ || nakDue_ || probe_ || sendWindow_.HasResendDue() || NewDataFits(Channel::Chat) ||
         NewDataFits(Channel::Transfer);
}

// A keepalive, like every frame, waits until the line has room: on a line still busy a second after
// the last write (a long stall) the timer would otherwise wake at once, again and again.
void FastSession::ScheduleWake(Instant now) {
  const std::size_t unsent = UnsentOnLine(now);
  const Instant lineReady = now + LineTime(unsent > lowWater() ? unsent - lowWater() : 0);
  Instant wake = std::max(lastSent_ + settings_.keepaliveEvery, lineReady);
  if (settings_.peerKeepsAlive) wake = std::min(wake, lastHeard_ + settings_.peerGoneAfter);
  if (const std::optional<Instant> deadline = sendWindow_.NextDeadline(Timeout())) wake = std::min(wake, *deadline);
  if (const std::optional<Instant> rateStep = rates_.NextDeadline()) wake = std::min(wake, *rateStep);
  // While the answer to a rate proposal leaves, the switch waits for the line to empty; then for
  // the rate change's own time.
  if (rates_.holdsLine()) {
    if (unsent > 0) wake = std::min(wake, now + LineTime(unsent));
  } else if (WritePending()) {
    wake = std::min(wake, lineReady);
  }
  timer_.WakeAt(wake);
}

bool FastSession::WakeIf(bool queued) {
  if (queued && !gone_) timer_.WakeAt(now_);
  return queued;
}
