#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "fast/channel.h"
#include "fast/damage_meter.h"
#include "fast/fast_port.h"
#include "fast/fast_settings.h"
#include "fast/frame_length.h"
#include "fast/frame_reader.h"
#include "fast/held_damaged.h"
#include "fast/rate_meter.h"
#include "fast/receive_window.h"
#include "fast/round_trip.h"
#include "fast/send_window.h"
#include "fast/stream_piece.h"
#include "fast/stream_reassembler.h"

// What the transport hands to the layer above it and takes from it: the bytes of each channel's
// stream, both ways. Stream offsets count modulo 2^32 from the stream's start.
class StreamEvents {
 public:
  // True when `channel` has stream bytes waiting to go.
  virtual bool HasStreamBytes(Channel channel) const = 0;
  // Appends the next bytes of `channel`'s stream to `out`, at most `room`, when a frame has room for
  // them, and says how many of them the send rate counts (what the layer carries, without what it
  // frames that with). Appends none only when what waited has changed since HasStreamBytes said so;
  // the transport then looks again.
  virtual std::size_t TakeStreamBytes(Channel channel, std::size_t room, std::string& out) = 0;
  // The peer's next bytes of `channel`'s stream, in order, each once.
  virtual void OnStreamBytes(Channel channel, std::string_view bytes) = 0;
  // The peer has everything of `channel`'s stream before `through`.
  virtual void OnStreamAcknowledged(Channel channel, std::uint32_t through) = 0;
  // No frame has come from the peer for the time-out. Nothing follows.
  virtual void OnPeerSilent() = 0;

 protected:
  ~StreamEvents() = default;
};

// Line business of the layer above that the writing waits for, such as a change of the line's rate.
class LineHold {
 public:
  // Called before the transport writes what the line lets go: the layer above moves on with the time.
  virtual void Advance(Instant now) = 0;
  // Nothing is to be written for now; the transport wakes once the line has emptied.
  virtual bool HoldsLine() const = 0;
  // No new bytes of `channel` are to go for now; what is sent again still goes.
  virtual bool HoldsChannel(Channel channel) const = 0;
  // When the layer above wants to Advance next, if at all.
  virtual std::optional<Instant> NextDeadline() const = 0;

 protected:
  ~LineHold() = default;
};

struct TransportCounters {
  std::uint64_t framesSent = 0;
  std::uint64_t framesResent = 0;
  std::uint64_t dataCharactersSent = 0;  // on the line, data frames sent again included
  std::uint64_t dataCharactersResent = 0;
  std::uint64_t framesDamaged = 0;  // received frames that failed a check
  std::uint64_t framesCorrected = 0;  // received frames that the parity put right
  std::uint64_t reportsSent = 0;
  std::uint64_t repairsSent = 0;
  std::uint64_t framesRepaired = 0;  // received frames that a repair put right
};

// The fast mode's frames: ordered byte streams on two channels over a line that damages, loses and
// stalls, with acknowledgements and resending, probes and keepalives, the adaptive frame length,
// the line's clock and the peer's silence. Everything happens inside the calls below, on the
// caller's thread; it calls out only to the interfaces it was given, and calls that queue work ask
// the timer for an immediate wake instead of writing themselves.
class FastTransport final {
 public:
  FastTransport(const FastSettings& settings, FastPort& port, FastTimer& timer, StreamEvents& streams,
                LineHold* hold = nullptr);

  // Writes the opening (delimiters and an empty frame) that tells the peer this end has switched.
  void Start(Instant now);
  // Whatever the port delivered, split anywhere.
  void OnBytes(std::string_view bytes, Instant now);
  // The time asked for has come, or the port has drained.
  void OnTimer(Instant now);
  // The layer above has stream bytes waiting: the next turn comes at once.
  void WakeNow();

  // Sets the port to `baud`, and the timing to it: empty, or why the port would not. What is still on
  // the line leaves at the new rate.
  std::string SwitchRate(int baud, Instant now);
  // Everything written has left the line.
  bool LineEmpty(Instant now) const { return UnsentOnLine(now) == 0; }
  // When a frame whose header checked last came from the peer.
  Instant lastHeard() const { return lastHeard_; }
  // The time of the call being handled.
  Instant now() const { return now_; }

  const TransportCounters& counters() const { return counters_; }
  // Bytes per second over the last few seconds, counted as the line carried them: what the layer
  // above counted of the bytes sent, as their frames left the line by its clock; the stream bytes of
  // `channel` received, as their frames arrived.
  double SendRate(Instant now) { return sentRate_.PerSecond(now, static_cast<double>(LineRate())); }
  double ReceiveRate(Channel channel, Instant now) {
    return receivedRates_[ChannelIndex(channel)].PerSecond(now, static_cast<double>(LineRate()));
  }
  // Characters per second that the line carries, by its clock.
  std::int64_t charactersPerSecond() const { return LineRate(); }
  std::size_t framePayload() const;
  // The most still to leave on the line when the next frame is written.
  std::size_t lowWater() const;
  // How many times the line's rate its clock runs at: 1 unless the acknowledgements have shown the line
  // to carry far more.
  double clockSpeed() const { return clockSpeed_; }
  bool peerGone() const { return gone_; }
  // Parity symbols per codeword of the data frames written now, as the peer's reports ask for.
  std::size_t parity() const { return parity_; }
  // The share of damaged characters in what the peer sends, as measured here.
  double measuredDamage() const { return damageMeter_.share(); }
  // Bytes held for the peer's frames and stream bytes out of order; bounded whatever arrives.
  std::size_t heldBytes() const;

 private:
  // Where a probe goes: in the channel of the overdue frame, at its stream offset.
  struct Probe {
    Channel channel{};
    std::uint32_t offset = 0;
  };

  void OnFrame(const DecodedFrame& frame);
  void OnDamageReport(double damagedShare);
  // A negative acknowledgement of `seq` is due, before anything else.
  void AskAgain(std::uint8_t seq);
  void OnRepair(const RepairParity& repair);
  void NoteUnreadable(const DecodedFrame& frame);
  // The data frame `seq` has arrived, `damaged` or not: an unreadable collection alone before it may
  // be the frame before it.
  void PlaceUnreadable(std::uint8_t seq, bool damaged);
  // A good data frame, which `arrived` then (a frame put right by a repair, long before): its
  // payload, and the acknowledgement it calls for.
  void TakeData(const DecodedFrame& frame, Instant arrived);
  bool TakesRepairs() const { return settings_.repairs && settings_.peerRepairs; }
  void FollowPeerParity(const DecodedFrame& frame);
  // `returnCharacters`: the frame that carried the acknowledgement and the one before it; `readLate`:
  // that frame was read only with the one after it.
  void OnAcknowledgement(const FrameHeader& header, std::size_t returnCharacters, bool readLate);
  void NamedDamaged(std::uint8_t seq);
  // Tells the layer above how far the peer has each stream, where that has moved on.
  void ReportAcknowledged();
  // The offset before which the peer has all of `channel`'s stream.
  std::uint32_t AcknowledgedThrough(Channel channel) const;
  // Brings the line's clock within what an acknowledgement shows: everything written up to
  // `confirmedThrough` has left the line, and the acknowledgement took at most the time of
  // `returnCharacters` to come back.
  // `early`: some frame's acknowledgement came before the clock said the frame could have arrived;
  // `readLate`: it may have come long before it was read.
  void FollowLine(std::uint64_t confirmedThrough, std::size_t returnCharacters, bool early, bool readLate);
  void OnPayload(Channel channel, const std::string& payload);

  void Pump(Instant now);
  bool LineHeld() const { return hold_ != nullptr && hold_->HoldsLine(); }
  bool WriteNextFrame(Instant now);
  // New data waits for the peer's opening, which tells whether it corrects.
  bool AwaitsPeerOpening() const;
  // True when `channel` has new data and the window has room for a frame of it.
  bool NewDataFits(Channel channel) const;
  bool WriteNewDataFrame(Channel channel, Instant now);
  // The stream bytes a new frame carries at most.
  std::size_t PieceRoom() const;
  void Resend(SendWindow::Frame& frame, Instant now);
  bool RepairPays(const SendWindow::Frame& frame) const;
  void WriteRepair(SendWindow::Frame& frame, Instant now);
  // The oldest frame's acknowledgement is overdue.
  void OnOverdue(SendWindow::Frame& frame);
  void WriteProbe(Instant now);
  // Shortens `frame` to what a new frame carries now; what is cut off waits for new frames.
  void FitToLine(SendWindow::Frame& frame);
  void WriteAckFrame(Instant now);
  void WriteUrgentAck(Instant now);
  // This end has found characters damaged in what the peer sends, lately.
  bool LineDamaged() const { return damageMeter_.share() > 0; }
  // The longest this end stays silent.
  Duration KeepaliveEvery() const;
  std::optional<double> ReportDue() const;
  void WriteDamageReport(double damagedShare, Instant now);
  void WriteOpeningReport();
  // The parity symbols per codeword of the next data frame of `channel`.
  std::size_t DataParity(Channel channel) const;
  // Returns the characters written.
  std::size_t Transmit(SendWindow::Frame& frame, Instant now);
  // Returns the bytes written.
  std::size_t WriteFrame(const FrameHeader& header, std::string_view payload, std::size_t parity = 0, int copies = 1);
  // How many times in a row a data frame of `channel` with `payload` bytes is written.
  int Copies(Channel channel, std::size_t payload) const;
  std::size_t WriteLine(std::string_view bytes);
  FrameHeader AckHeader() const;
  void SetClockSpeed(double speed);
  // Characters per second by which the line's clock runs: the rate the line was given, or more on a
  // line that the acknowledgements show to carry far more.
  std::int64_t LineRate() const;
  Duration LineTime(std::size_t characters) const;
  // What is still to leave: the port's own count, or more where the line's clock says so.
  std::size_t UnsentOnLine(Instant now) const;
  // Tells the frames not yet acknowledged when they leave the line, as it stands now.
  void FollowClockInWindow(Instant now);
  ResendTimeout Timeout() const;
  void CheckPeer(Instant now);
  void ScheduleWake(Instant now);
  // True when a frame would be written if the port had room.
  bool WritePending() const;

  FastSettings settings_;
  FastPort& port_;
  FastTimer& timer_;
  StreamEvents& streams_;
  LineHold* hold_;

  FrameReader reader_;
  SendWindow sendWindow_;
  ReceiveWindow receiveWindow_;
  FrameLengthTuner tuner_;
  DamageMeter damageMeter_;
  HeldDamaged heldDamaged_;
  // The peer's latest data frame, and what was unreadable since: a frame whose header was damaged,
  // held until the next data frame tells which one it was.
  std::optional<std::uint8_t> lastDataSeq_;
  std::optional<HeldDamaged::Held> unreadable_;
  std::size_t unreadableSinceData_ = 0;
  std::size_t parity_ = 0;  // none until the peer reports damage
  std::size_t firstChannelParity_ = 0;  // the same for channel 0
  bool peerAddsParity_ = false;
  bool peerReports_ = false;  // the peer has sent a report: it corrects
  bool peerReportedLine_ = false;  // a report since its opening
  bool dataAcknowledged_ = false;
  std::uint64_t dataCharactersHeard_ = 0;  // of the peer's good data frames
  std::size_t plainWhileAskedForParity_ = 0;  // the peer's data frames
  RoundTrip roundTrip_;
  // By channel.
  std::array<StreamReassembler, kChannelCount> reassemblers_;
  std::array<std::deque<StreamPiece>, kChannelCount> cutOff_;  // stream bytes cut off frames sent again
  std::array<std::uint32_t, kChannelCount> taken_{};  // the stream offset just past what went into frames
  std::array<std::uint32_t, kChannelCount> acknowledged_{};  // as last told to the layer above

  Instant now_{};  // the time of the call being handled
  Instant startedAt_{};
  Instant lastSent_{};
  // When all this end has written will have left on the line, by the line's clock, kept true by the
  // acknowledgements: a port's count of unsent bytes leaves out buffers beyond the driver (a USB
  // adapter's, a pseudo-terminal's peer), and a line that stalls now and then, or a pseudo-terminal
  // pair that is not paced at all, runs slower or faster than its rate.
  Instant lineFreeAt_{};
  std::uint64_t charactersWritten_ = 0;
  std::size_t previousFrameCharacters_ = 0;  // the length on the line of the peer's latest frame
  double clockSpeed_ = 1;  // how many times the line's rate the clock runs at
  std::uint64_t speedChangedAt_ = 0;  // charactersWritten_ when the clock last changed its speed
  Instant lastHeard_{};
  bool ackDue_ = false;
  bool nakDue_ = false;
  bool urgentAck_ = false;  // a damaged frame or a gap to report before anything else
  std::optional<Probe> probe_;  // due after an acknowledgement was overdue
  std::uint8_t nakSeq_ = 0;
  bool gone_ = false;

  TransportCounters counters_;
  RateMeter sentRate_;
  std::array<RateMeter, kChannelCount> receivedRates_;
};
