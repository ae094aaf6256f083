#include "fast/transport.h"

#include <algorithm>
#include <utility>

#include "fast/interleaved_parity.h"
#include "fast/line_timing.h"
#include "fast/parity_choice.h"
#include "fast/reed_solomon.h"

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
// Channel 0 may go beyond the window by this much, so that its bytes never wait for those of
// channel 1 to be acknowledged.
constexpr std::size_t kFirstChannelReserve = 2048;
// The opening: delimiters that no line damage of one character can hide, then an empty frame.
constexpr std::string_view kOpeningDelimiters{"\0\0\0", 3};
// Data frames without parity after this end's reports asked for some that show the peer to have no
// correction: some seconds of reports, every one twice, all lost is beyond any line that still works.
constexpr std::size_t kPlainFramesOfAPeerWithoutParity = 24;
// Toward a peer that corrects, the first data frames go with this much parity, until the peer's
// reports can tell how damaged the line is: the frames written before its first report could come
// would otherwise be lost on a noisy line, a second or more of it. On a clean line they cost a few
// characters in a thousand of the first 6 KiB, once.
constexpr std::size_t kStartParity = 8;
constexpr std::uint64_t kStartCharacters = 6 * 1024;
// After them, until the peer reports on the line, the least parity, unless the peer repairs: on a
// line that damages one character in ten thousand, a frame of 2 KiB without it is lost one time in
// five.
constexpr std::size_t kParityUntilReported = 2;
// A receiver that has found nothing damaged in this much says so once, so that the parity stops.
constexpr std::uint64_t kCleanReportAfter = 16 * 1024;
// A frame of channel 0 that goes twice on a damaged line, at most: a chat message's.
constexpr std::size_t kShortPayload = 256;
// How often the acknowledgement goes, at the least, while frames after a missing one have arrived.
constexpr Duration kWhileMissing = std::chrono::milliseconds(100);
// The peer's opening tells whether it corrects. Data frames wait for it this long at most, so that
// the first of them go with the start parity too: the peer writes its opening as it switches, within
// a few characters' time of this end's switch, but behind a pseudo-terminal or an adapter it may take
// some milliseconds more. Toward a peer without correction the wait is spent once.
constexpr Duration kOpeningWait = std::chrono::milliseconds(60);

}  // namespace

FastTransport::FastTransport(const FastSettings& settings, FastPort& port, FastTimer& timer, StreamEvents& streams,
                             LineHold* hold)
    : settings_(settings),
      port_(port),
      timer_(timer),
      streams_(streams),
      hold_(hold),
      reader_(std::min(settings.maxPayload, kMaxFramePayload), [this](const DecodedFrame& frame) { OnFrame(frame); }),
      tuner_(kLeastPayload, std::min({settings.peerMaxPayload, settings.windowBytes, kMaxFramePayload})),
      damageMeter_(settings.repairs && settings.peerRepairs) {}

void FastTransport::Start(Instant now) {
  now_ = now;
  lastHeard_ = now;
  startedAt_ = now;
  port_.Write(kOpeningDelimiters);
  charactersWritten_ += kOpeningDelimiters.size();
  WriteAckFrame(now);
  if (settings_.corrects) WriteOpeningReport();
  ScheduleWake(now);
}

void FastTransport::WakeNow() {
  if (!gone_) timer_.WakeAt(now_);
}

void FastTransport::OnBytes(std::string_view bytes, Instant now) {
  if (gone_) return;
  now_ = now;
  reader_.Feed(bytes);
  Pump(now);
}

void FastTransport::OnTimer(Instant now) {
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
void FastTransport::OnOverdue(SendWindow::Frame& frame) {
  roundTrip_.TimedOut();
  if (frame.piece.bytes.empty() || !sendWindow_.HasFrameRoom()) {
    sendWindow_.MarkOverdue(frame);
    return;
  }
  probe_ = Probe{.channel = frame.channel, .offset = frame.piece.offset};
}

// A frame never takes much longer on the line than the bytes of channel 0 may wait behind it.
std::size_t FastTransport::framePayload() const {
  const auto lineLimit = static_cast<std::size_t>(settings_.charactersPerSecond * kLongestFrame.count() / 1000);
  return std::min(tuner_.payload(), std::max(kLeastPayload, lineLimit * 100));
}

std::size_t FastTransport::heldBytes() const {
  std::size_t held = reader_.heldBytes() + heldDamaged_.heldBytes() + (unreadable_ ? unreadable_->stuffed.size() : 0);
  for (const StreamReassembler& reassembler : reassemblers_) held += reassembler.heldBytes();
  return held;
}

// Receiving.

void FastTransport::OnFrame(const DecodedFrame& frame) {
  const bool report = frame.status == DecodedFrame::Status::Report;
  // An end without correction cannot read a report: to it, it is an unreadable frame.
  if (report && !settings_.corrects) {
    ++counters_.framesDamaged;
    previousFrameCharacters_ = frame.lineCharacters;
    return;
  }
  damageMeter_.Heard(frame);
  // A report or a repair goes between the peer's frames: its time on the line adds to theirs, which
  // the line's clock counts back from an acknowledgement.
  if (report || frame.status == DecodedFrame::Status::Repair) {
    previousFrameCharacters_ += frame.lineCharacters;
    lastHeard_ = now_;
    return report ? OnDamageReport(frame.reportedDamage) : OnRepair(frame.repair);
  }
  if (frame.status != DecodedFrame::Status::Good) ++counters_.framesDamaged;
  if (frame.status == DecodedFrame::Status::Good && frame.corrected > 0) ++counters_.framesCorrected;
  const std::size_t previousCharacters = std::exchange(previousFrameCharacters_, frame.lineCharacters);
  if (frame.status == DecodedFrame::Status::Unreadable) return NoteUnreadable(frame);
  lastHeard_ = now_;
  const FrameHeader& header = frame.header;
  if (header.hasData) {
    FollowPeerParity(frame);
    PlaceUnreadable(header.seq, frame.status == DecodedFrame::Status::Damaged);
  }
  // The header has a check of its own, so a frame whose payload is damaged still tells what the peer
  // has received: on a noisy line most acknowledgements ride on such frames.
  OnAcknowledgement(header, previousCharacters + frame.lineCharacters, frame.readLate);
  if (frame.status == DecodedFrame::Status::Damaged) {
    AskAgain(header.seq);
    if (TakesRepairs()) heldDamaged_.Hold(header.seq, {.stuffed = frame.stuffed, .arrived = now_});
    return;
  }
  if (header.hasData) TakeData(frame, now_);
}

void FastTransport::NoteUnreadable(const DecodedFrame& frame) {
  if (TakesRepairs() && ++unreadableSinceData_ == 1) unreadable_ = HeldDamaged::Held{.stuffed = frame.stuffed, .arrived = now_};
}

// With its header damaged, a frame is unreadable. But when it alone came between the data frames
// seq − 2 and seq, it was most likely seq − 1: it is held and named damaged as one whose header
// checked, and its repair, if one puts it right, shows for certain which it was. A frame that is
// itself damaged names itself.
void FastTransport::PlaceUnreadable(std::uint8_t seq, bool damaged) {
  const auto before = static_cast<std::uint8_t>(seq - 1);
  const bool alone = unreadableSinceData_ == 1 && lastDataSeq_ == static_cast<std::uint8_t>(seq - 2);
  if (alone && !damaged && receiveWindow_.Awaits(before)) {
    heldDamaged_.Hold(before, std::move(*unreadable_));
    AskAgain(before);
  }
  lastDataSeq_ = seq;
  unreadable_.reset();
  unreadableSinceData_ = 0;
}

void FastTransport::AskAgain(std::uint8_t seq) {
  nakDue_ = true;
  nakSeq_ = seq;
  urgentAck_ = true;
}

// The frame put right is the damaged sending of long before: only its data count, not what its
// header said of this end's frames. A repair that fails asks for the frame whole.
void FastTransport::OnRepair(const RepairParity& repair) {
  const std::optional<HeldDamaged::Held> held = heldDamaged_.Take(repair.seq);
  const std::optional<std::string> whole = held ? ApplyRepair(held->stuffed, repair) : std::nullopt;
  DecodedFrame repaired = whole ? DecodeFrame(*whole, reader_.maxPayload()) : DecodedFrame{};
  if (repaired.status != DecodedFrame::Status::Good || !repaired.header.hasData || repaired.header.seq != repair.seq)
    return AskAgain(repair.seq);
  ++counters_.framesRepaired;
  repaired.lineCharacters = whole->size();
  TakeData(repaired, held->arrived);
}

void FastTransport::TakeData(const DecodedFrame& frame, Instant arrived) {
  const FrameHeader& header = frame.header;
  heldDamaged_.Take(header.seq);
  dataCharactersHeard_ += frame.lineCharacters;
  ackDue_ = true;
  if (!receiveWindow_.Accept(header.seq)) return;
  // A frame after a gap: the sender learns of the gap at once, not behind a whole data frame.
  if (receiveWindow_.received() != 0) urgentAck_ = true;
  // Counted as it arrives, over its time on the line: what it carries may wait for a frame sent again
  // and then come out at once with it.
  if (frame.payload.size() > kPieceOffsetSize) {
    receivedRates_[ChannelIndex(header.channel)].AddInPlace(arrived - LineTime(frame.lineCharacters), arrived,
                                                            frame.payload.size() - kPieceOffsetSize);
  }
  OnPayload(header.channel, frame.payload);
}

// The peer measures the damage of what arrives; the parity follows its latest report. Frames lost
// with no or much less parity tell little of how many are lost with the new parity: the frame length
// then starts again from the losses that remain.
void FastTransport::OnDamageReport(double damagedShare) {
  peerReports_ = true;
  // The line keeps order: the peer's opening report comes before anything of it that acknowledges
  // this end's data, and it is always of share 0.
  if (damagedShare > 0 || dataAcknowledged_) peerReportedLine_ = true;
  // A frame of channel 0 that a repair puts right has waited a round trip behind the frames on both
  // lines, a second or so: its parity is chosen as if each loss cost the frame.
  firstChannelParity_ = ParityFor(damagedShare, false);
  const std::size_t parity = ParityFor(damagedShare, TakesRepairs());
  if (parity == parity_) return;
  if (parity >= 2 * parity_ || 2 * parity <= parity_) {
    tuner_.Restart();
    sendWindow_.CountLossesOnlyAfter(charactersWritten_);
  }
  parity_ = parity;
}

void FastTransport::OnAcknowledgement(const FrameHeader& header, std::size_t returnCharacters, bool readLate) {
  // The frame named damaged first: the same acknowledgement may show it missing behind a later one
  // (it came only together with that one), and marked lost by that alone it would go again whole
  // although the peer holds it for a repair.
  if (header.hasNak) NamedDamaged(header.nak);
  const std::size_t unackedBefore = sendWindow_.unackedBytes();
  const std::size_t lostWhole = sendWindow_.Acknowledge(header.ack, header.received, now_);
  // Toward a peer without correction every damaged character costs its frame, and the frames lost
  // whole (a damaged header) measure that damage as well as those named damaged. With correction,
  // what loses a frame whole (its head or delimiter) strikes it whatever its length.
  if (!peerReports_) tuner_.Lost(lostWhole);
  // Only a frame with stream bytes newly acknowledged moves what the peer has.
  if (sendWindow_.unackedBytes() != unackedBefore) {
    dataAcknowledged_ = true;
    ReportAcknowledged();
  }
  // The round trip is measured against the clock as it stood, which is what the time-outs run on.
  // Read late, the acknowledgement tells what arrived, but not when.
  if (const std::optional<SendWindow::Confirmed> confirmed = sendWindow_.TakeConfirmed()) {
    if (confirmed->roundTrip && !readLate) roundTrip_.Measure(*confirmed->roundTrip);
    FollowLine(confirmed->writtenThrough, returnCharacters, confirmed->early, readLate);
  }
  // An acknowledgement that came later than the time-out may answer the sending made after it: taken,
  // it would make each time-out longer than the last on a line that loses the same frame twice.
  if (const std::optional<Duration> atMost = sendWindow_.TakeRoundTripAtMost(); atMost && *atMost <= Timeout().base)
    roundTrip_.MeasureAtMost(*atMost);
  FollowClockInWindow(now_);
}

// A frame that a repair will put right costs the repair, not the frame.
void FastTransport::NamedDamaged(std::uint8_t seq) {
  if (const SendWindow::Frame* lost = sendWindow_.Damaged(seq, now_); lost && !RepairPays(*lost)) tuner_.Lost(1);
}

// The peer acknowledges in the next frame it writes after the data arrived, which it writes once the
// frame it was writing has nearly left; so what is still on the line lies between what was written
// after the confirmed frame, less those two frames of the peer's, and all of it. The clock stands
// unless it leaves that range. An acknowledgement read late (its delimiter damaged, it waited for the
// peer's next frame) bounds it only from above: taken for timely, it would hold the line idle for
// as long as it waited.
void FastTransport::FollowLine(std::uint64_t confirmedThrough, std::size_t returnCharacters, bool early,
                               bool readLate) {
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
    } else if (!readLate && lineFreeAt_ < earliest && earliest > now_) {
      SetClockSpeed(std::max(clockSpeed_ / 2, 1.0));
    }
  }
  lineFreeAt_ = readLate ? std::min(lineFreeAt_, latest) : std::clamp(lineFreeAt_, earliest, latest);
}

void FastTransport::SetClockSpeed(double speed) {
  if (speed == clockSpeed_) return;
  clockSpeed_ = speed;
  speedChangedAt_ = charactersWritten_;
}

// The peer has a stream's byte once the frame that carried it is acknowledged: the stream up to the
// first byte still in a frame not acknowledged, cut off one, or not yet in a frame.
void FastTransport::ReportAcknowledged() {
  for (const Channel channel : kChannels) {
    const std::uint32_t through = AcknowledgedThrough(channel);
    std::uint32_t& told = acknowledged_[ChannelIndex(channel)];
    if (!StreamBefore(told, through)) continue;
    told = through;
    streams_.OnStreamAcknowledged(channel, through);
  }
}

std::uint32_t FastTransport::AcknowledgedThrough(Channel channel) const {
  std::uint32_t through = taken_[ChannelIndex(channel)];
  const auto earlier = [&through](std::uint32_t offset) {
    if (StreamBefore(offset, through)) through = offset;
  };
  for (const StreamPiece& piece : cutOff_[ChannelIndex(channel)]) earlier(piece.offset);
  if (const std::optional<std::uint32_t> held = sendWindow_.OldestHeld(channel)) earlier(*held);
  return through;
}

void FastTransport::OnPayload(Channel channel, const std::string& payload) {
  std::optional<StreamPiece> piece = DecodePiece(payload);
  if (!piece) return;
  const std::string inOrder = reassemblers_[ChannelIndex(channel)].Accept(piece->offset, std::move(piece->bytes));
  if (!inOrder.empty()) streams_.OnStreamBytes(channel, inOrder);
}

std::string FastTransport::SwitchRate(int baud, Instant now) {
  std::string refused = port_.SetRate(baud);
  if (!refused.empty()) return refused;
  const std::size_t unsent = UnsentOnLine(now);
  const int oldRate = settings_.charactersPerSecond;
  settings_ = TimedForLine(settings_, baud / kBitsPerCharacter);
  lineFreeAt_ = now + LineTime(unsent);
  roundTrip_ = RoundTrip();
  sendWindow_.ForgetTimeouts();
  // Coming back down from a rate that failed: what was written at it arrived garbled.
  if (settings_.charactersPerSecond < oldRate) sendWindow_.LoseAll();
  return {};
}

// Sending.

void FastTransport::Pump(Instant now) {
  if (hold_ != nullptr) hold_->Advance(now);
  while (!LineHeld() && UnsentOnLine(now) <= lowWater() && WriteNextFrame(now)) {
  }
  ScheduleWake(now);
}

// News of a damaged or missing frame goes first, on its own; then channel 0, then channel 1: in each
// a frame known lost, else new data, else a frame whose acknowledgement is overdue (new data that
// arrives shows as well whether the frame before it did); then an acknowledgement or keepalive.
bool FastTransport::WriteNextFrame(Instant now) {
  if (urgentAck_) {
    WriteUrgentAck(now);
    return true;
  }
  if (const std::optional<double> report = ReportDue()) {
    WriteDamageReport(*report, now);
    return true;
  }
  for (const Channel channel : kChannels) {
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
  if (ackDue_ || nakDue_ || now - lastSent_ >= KeepaliveEvery()) {
    WriteAckFrame(now);
    return true;
  }
  return false;
}

bool FastTransport::AwaitsPeerOpening() const {
  return settings_.corrects && !peerReports_ && now_ - startedAt_ < kOpeningWait;
}

bool FastTransport::NewDataFits(Channel channel) const {
  if (AwaitsPeerOpening()) return false;
  if (hold_ != nullptr && hold_->HoldsChannel(channel)) return false;
  const auto window = static_cast<std::size_t>(static_cast<double>(settings_.windowBytes) *
                                               std::min(clockSpeed_, kWidestWindow));
  const std::size_t limit = window + (channel == kChannels[0] ? kFirstChannelReserve : 0);
  const bool waiting = !cutOff_[ChannelIndex(channel)].empty() || streams_.HasStreamBytes(channel);
  return waiting && sendWindow_.HasRoom(framePayload(), limit);
}

std::size_t FastTransport::PieceRoom() const { return framePayload() - kPieceOffsetSize; }

// A frame sent again keeps its number, but under more damage than when it was first sent it carries
// only as much as a new frame would; the rest goes in new frames, ahead of new data.
void FastTransport::Resend(SendWindow::Frame& frame, Instant now) {
  if (RepairPays(frame)) return WriteRepair(frame, now);
  FitToLine(frame);
  ++counters_.framesResent;
  counters_.dataCharactersResent += Transmit(frame, now);
}

void FastTransport::FitToLine(SendWindow::Frame& frame) {
  StreamPiece rest = sendWindow_.Shorten(frame, PieceRoom());
  if (!rest.bytes.empty()) cutOff_[ChannelIndex(frame.channel)].push_front(std::move(rest));
}

bool FastTransport::WriteNewDataFrame(Channel channel, Instant now) {
  if (!NewDataFits(channel)) return false;
  std::deque<StreamPiece>& cutOff = cutOff_[ChannelIndex(channel)];
  if (!cutOff.empty()) {
    SendWindow::Frame& frame = sendWindow_.Add(channel, std::move(cutOff.front()));
    cutOff.pop_front();
    FitToLine(frame);
    Transmit(frame, now);
    probe_.reset();
    return true;
  }
  std::uint32_t& taken = taken_[ChannelIndex(channel)];
  std::string bytes;
  const std::size_t counted = streams_.TakeStreamBytes(channel, PieceRoom(), bytes);
  // What waited has changed (the layer above met the end of what it sends): the next turn looks again.
  if (bytes.empty()) return true;
  const std::uint32_t offset = taken;
  taken += static_cast<std::uint32_t>(bytes.size());
  SendWindow::Frame& frame = sendWindow_.Add(channel, {.offset = offset, .bytes = std::move(bytes)});
  const std::uint64_t writtenBefore = charactersWritten_;
  Transmit(frame, now);
  // Counted as the line carries them, over the frame's time on it, not as they are written ahead.
  const Instant carried = frame.arrives;
  sentRate_.Add(carried - LineTime(charactersWritten_ - writtenBefore), carried, counted);
  probe_.reset();  // new data shows as well whether what went before it arrived
  return true;
}

// The peer holds the first sending damaged, and puts it right with a repair far shorter than the
// frame; a frame lost whole, or sent more than once, goes again whole.
bool FastTransport::RepairPays(const SendWindow::Frame& frame) const {
  if (!TakesRepairs() || !peerReports_ || !frame.namedDamaged || frame.sendings != 1) return false;
  if (frame.piece.bytes.size() > PieceRoom()) return false;
  const std::size_t parity = RepairParityFor(frame.firstParity);
  const std::size_t frameCharacters = EncodedFrameSize(frame.piece.bytes.size() + kPieceOffsetSize, frame.firstParity);
  return 2 * InterleavedCodewords(frameCharacters, parity) * parity < frameCharacters;
}

void FastTransport::WriteRepair(SendWindow::Frame& frame, Instant now) {
  std::string bytes;
  const std::string stuffed = StuffedFrame(frame.firstHeader, EncodePiece(frame.piece.offset, frame.piece.bytes));
  EncodeRepair(frame.seq, stuffed, RepairParityFor(frame.firstParity), DataParity(frame.channel), bytes);
  WriteLine(bytes);
  sendWindow_.Sent(frame, {.arrives = now + LineTime(UnsentOnLine(now)), .writtenThrough = charactersWritten_});
  ++counters_.repairsSent;
  counters_.dataCharactersSent += bytes.size();
  counters_.dataCharactersResent += bytes.size();
}

// A data frame with no stream bytes, which the peer takes and acknowledges and passes over.
void FastTransport::WriteProbe(Instant now) {
  Transmit(sendWindow_.Add(probe_->channel, {.offset = probe_->offset, .bytes = {}}), now);
  probe_.reset();
}

void FastTransport::WriteAckFrame(Instant now) {
  WriteFrame(AckHeader(), {});
  lastSent_ = now;
}

// News of a damaged or missing frame is what the peer's sender waits for: on a line that damages
// characters it goes twice, so that one lost acknowledgement does not leave the sender to its
// time-out, a second or more with its back-off.
void FastTransport::WriteUrgentAck(Instant now) {
  WriteFrame(AckHeader(), {}, 0, LineDamaged() ? 2 : 1);
  lastSent_ = now;
}

// While a frame is missing, the acknowledgement that tells so is repeated often: the peer sends the
// frame again only once it knows.
Duration FastTransport::KeepaliveEvery() const {
  return receiveWindow_.received() != 0 ? std::min(settings_.keepaliveEvery, kWhileMissing) : settings_.keepaliveEvery;
}

// A peer that keeps sending data frames without parity although this end's reports ask for some has
// no correction: it drops the reports unread, and they stop, so that the wire toward it stays as it
// would be between two ends without correction but for the first few.
void FastTransport::FollowPeerParity(const DecodedFrame& frame) {
  if (frame.parity > 0) {
    peerAddsParity_ = true;
  } else if (counters_.reportsSent > 0 && ParityFor(damageMeter_.lastReported(), TakesRepairs()) > 0) {
    ++plainWhileAskedForParity_;
  }
}

std::optional<double> FastTransport::ReportDue() const {
  if (!settings_.corrects) return std::nullopt;
  if (!peerAddsParity_ && plainWhileAskedForParity_ >= kPlainFramesOfAPeerWithoutParity) return std::nullopt;
  if (counters_.reportsSent == 0 && dataCharactersHeard_ >= kCleanReportAfter && damageMeter_.share() == 0) return 0.0;
  return damageMeter_.ReportDue(now_);
}

// A frame of its own, which an end without correction drops unread: it loses nothing else. It goes
// twice, since on the damaged line that it tells of a lost report would leave the peer's frames
// without parity for another second.
void FastTransport::WriteDamageReport(double damagedShare, Instant now) {
  std::string bytes;
  EncodeDamageReport(damagedShare, bytes);
  EncodeDamageReport(damagedShare, bytes);
  WriteLine(bytes);
  damageMeter_.Reported(damagedShare, now);
  ++counters_.reportsSent;
}

// It tells the peer that this end corrects: a clean line carries no other report. Twice, as every
// report; it does not count as one, so the first report of damage goes as soon as it is due.
void FastTransport::WriteOpeningReport() {
  std::string bytes;
  EncodeDamageReport(0, bytes);
  EncodeDamageReport(0, bytes);
  WriteLine(bytes);
}

std::size_t FastTransport::DataParity(Channel channel) const {
  const bool first = channel == kChannels[0];
  if (!peerReports_ || peerReportedLine_) return first ? firstChannelParity_ : parity_;
  if (counters_.dataCharactersSent < kStartCharacters) return kStartParity;
  return TakesRepairs() && !first ? 0 : kParityUntilReported;
}

std::size_t FastTransport::Transmit(SendWindow::Frame& frame, Instant now) {
  FrameHeader header = AckHeader();
  header.hasData = true;
  header.seq = frame.seq;
  header.channel = frame.channel;
  if (frame.sendings == 0) {
    frame.firstHeader = header;
    frame.firstParity = DataParity(frame.channel);
  }
  const std::string payload = EncodePiece(frame.piece.offset, frame.piece.bytes);
  const std::size_t characters = WriteFrame(header, payload, DataParity(frame.channel), Copies(frame.channel, payload.size()));
  tuner_.Sent(characters);
  sendWindow_.Sent(frame, {.arrives = now + LineTime(UnsentOnLine(now)), .writtenThrough = charactersWritten_});
  ++counters_.framesSent;
  counters_.dataCharactersSent += characters;
  lastSent_ = now;
  return characters;
}

// A sending is still on the line while fewer characters were written after it than are still to
// leave.
void FastTransport::FollowClockInWindow(Instant now) {
  const std::size_t unsent = UnsentOnLine(now);
  sendWindow_.FollowClock([&](std::uint64_t writtenThrough) -> std::optional<Instant> {
    const std::uint64_t after = charactersWritten_ - writtenThrough;
    if (after >= unsent) return std::nullopt;
    return now + LineTime(unsent - static_cast<std::size_t>(after));
  });
}

// A short frame of channel 0 that the line loses whole (a damaged head or delimiter) shows as lost only
// with the next frame, and its news then waits behind the frame the peer is writing: on a line that
// damages characters, and with both lines full, a second or so for a chat message. Written twice in a
// row, it is taken once and acknowledged as one sending.
int FastTransport::Copies(Channel channel, std::size_t payload) const {
  return channel == kChannels[0] && payload <= kShortPayload && LineDamaged() ? 2 : 1;
}

// The acknowledgement can wait behind the longest frame the peer may be sending, and then needs a
// frame of that length of its own.
ResendTimeout FastTransport::Timeout() const {
  return roundTrip_.Timeout(LineTime(2 * EncodedFrameSize(settings_.maxPayload) + lowWater()));
}

std::size_t FastTransport::WriteFrame(const FrameHeader& header, std::string_view payload, std::size_t parity,
                                      int copies) {
  std::string frame;
  EncodeFrame(header, payload, frame, parity);
  std::string bytes;
  for (int copy = 0; copy < copies; ++copy) bytes += frame;
  WriteLine(bytes);
  ackDue_ = false;
  nakDue_ = false;
  urgentAck_ = false;
  return bytes.size();
}

std::size_t FastTransport::WriteLine(std::string_view bytes) {
  port_.Write(bytes);
  charactersWritten_ += bytes.size();
  lineFreeAt_ = std::max(lineFreeAt_, now_) + LineTime(bytes.size());
  return bytes.size();
}

FrameHeader FastTransport::AckHeader() const {
  FrameHeader header;
  header.ack = receiveWindow_.ack();
  header.received = receiveWindow_.received();
  header.hasNak = nakDue_;
  header.nak = nakDue_ ? nakSeq_ : 0;
  return header;
}

std::int64_t FastTransport::LineRate() const {
  return static_cast<std::int64_t>(clockSpeed_ * settings_.charactersPerSecond);
}

// A timer wakes this end no sooner than a millisecond or two from now: on a line so fast that a frame
// leaves quicker than that, the next frames are written ahead.
std::size_t FastTransport::lowWater() const {
  const auto timerSpan = static_cast<std::size_t>(LineRate() * kTimerSpan.count() / 1000);
  return std::max(settings_.lowWater, timerSpan);
}

Duration FastTransport::LineTime(std::size_t characters) const {
  return std::chrono::nanoseconds(1'000'000'000) * static_cast<std::int64_t>(characters) / LineRate();
}

std::size_t FastTransport::UnsentOnLine(Instant now) const {
  const Duration left = lineFreeAt_ - now;
  const auto byClock = left.count() <= 0 ? std::size_t{0}
                                         : static_cast<std::size_t>(left * LineRate() /
                                                                    std::chrono::seconds(1));
  return std::max(port_.Unsent(), byClock);
}

void FastTransport::CheckPeer(Instant now) {
  if (!settings_.peerKeepsAlive || now - lastHeard_ < settings_.peerGoneAfter) return;
  gone_ = true;
  streams_.OnPeerSilent();
}

bool FastTransport::WritePending() const {
  return ackDue_ || nakDue_ || probe_ || ReportDue() || sendWindow_.HasResendDue() || NewDataFits(kChannels[0]) ||
         NewDataFits(kChannels[1]);
}

// A keepalive, like every frame, waits until the line has room: on a line still busy a second after
// the last write (a long stall) the timer would otherwise wake at once, again and again.
void FastTransport::ScheduleWake(Instant now) {
  const std::size_t unsent = UnsentOnLine(now);
  const Instant lineReady = now + LineTime(unsent > lowWater() ? unsent - lowWater() : 0);
  Instant wake = std::max(lastSent_ + KeepaliveEvery(), lineReady);
  if (settings_.peerKeepsAlive) wake = std::min(wake, lastHeard_ + settings_.peerGoneAfter);
  if (AwaitsPeerOpening()) wake = std::min(wake, startedAt_ + kOpeningWait);
  if (const std::optional<Instant> deadline = sendWindow_.NextDeadline(Timeout())) wake = std::min(wake, *deadline);
  if (hold_ != nullptr) {
    if (const std::optional<Instant> held = hold_->NextDeadline()) wake = std::min(wake, *held);
  }
  // A line held waits for what is on it to leave, and then for the hold's own time.
  if (LineHeld()) {
    if (unsent > 0) wake = std::min(wake, now + LineTime(unsent));
  } else if (WritePending()) {
    wake = std::min(wake, lineReady);
  }
  timer_.WakeAt(wake);
}

