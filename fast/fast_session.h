#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "fast/checks.h"
#include "fast/fast_interfaces.h"
#include "fast/fast_settings.h"
#include "fast/file_block_decoder.h"
#include "fast/frame_length.h"
#include "fast/frame_reader.h"
#include "fast/messages.h"
#include "fast/outgoing_stream.h"
#include "fast/rate_change.h"
#include "fast/rate_meter.h"
#include "fast/receive_window.h"
#include "fast/round_trip.h"
#include "fast/send_window.h"
#include "fast/shrink_meter.h"
#include "fast/stream_piece.h"
#include "fast/stream_reassembler.h"

struct FastCounters {
  std::uint64_t framesSent = 0;
  std::uint64_t framesResent = 0;
  std::uint64_t dataCharactersSent = 0;  // on the line, data frames sent again included
  std::uint64_t dataCharactersResent = 0;
  std::uint64_t framesDamaged = 0;   // received frames that failed a check
  std::uint64_t messagesRejected = 0;  // messages that broke a limit or came for a slot not open
  std::uint64_t fileBytesSent = 0;  // of the files, however they were compressed on the line
  std::uint64_t fileBytesReceived = 0;
};

// One end of the fast mode: frames, acknowledgements and resending, the adaptive frame length and the
// message stream, between the port and the chat and file transfer. Everything happens inside the
// calls below, on the caller's thread; the session calls out only to the interfaces it was given,
// and calls that queue work ask the timer for an immediate wake instead of writing themselves.
class FastSession final : private RateChange::Line {
 public:
  FastSession(const FastSettings& settings, FastPort& port, FastTimer& timer, FastEvents& events);

  // Writes the opening (delimiters and an empty frame) that tells the peer this end has switched.
  void Start(Instant now);
  // Whatever the port delivered, split anywhere.
  void OnBytes(std::string_view bytes, Instant now);
  // The time asked for has come, or the port has drained.
  void OnTimer(Instant now);

  // Queueing; false when the text is empty or too long, or the slot is busy or outside 1 to 3.
  bool SendNick(std::string_view utf8);
  void SendTyping();
  bool SendMessage(std::string_view utf8);
  bool StartUpload(int slot, std::uint64_t size, std::string_view name, UploadSource& source);
  bool UploadBusy(int slot) const { return outgoing_.UploadBusy(slot); }
  // Tells the peer what became of the file it sent in `slot`; false when the slot is outside 1 to 3
  // or the reason too long.
  bool ReportOutcome(int slot, FileOutcome outcome, std::string_view reason);
  // Files that the legacy exchange had under way when the ends switched: the upload goes on without a
  // new announcement, and its close checks the whole file, the bytes sent before the switch included.
  // False when the slot is busy (or open) or outside 1 to 3.
  bool ContinueUpload(int slot, FileCheck sentSoFar, UploadSource& source);
  bool ContinueDownload(int slot);

  FastCounters counters() const;
  // Bytes of the files per second over the last few seconds, counted as the line carried them: the
  // data sent as their frames left the line by its clock, the transfer's bytes received (file data
  // and the few bytes that frame it) as their frames arrived; each times how much the data shrank.
  double SendRate(Instant now) {
    return sentRate_.PerSecond(now, static_cast<double>(LineRate())) * sentShrink_.Factor(now);
  }
  double ReceiveRate(Instant now) {
    return receivedRate_.PerSecond(now, static_cast<double>(LineRate())) * receivedShrink_.Factor(now);
  }
  // How many times smaller the file data were on the line over the last few seconds, each way.
  double SendShrink(Instant now) { return sentShrink_.Factor(now); }
  double ReceiveShrink(Instant now) { return receivedShrink_.Factor(now); }
  // Characters per second that the line carries, by its clock.
  std::int64_t charactersPerSecond() const { return LineRate(); }
  std::size_t framePayload() const;
  // The most still to leave on the line when the next frame is written.
  std::size_t lowWater() const;
  // How many times the line's rate its clock runs at: 1 unless the acknowledgements have shown the line
  // to carry far more.
  double clockSpeed() const { return clockSpeed_; }
  bool peerGone() const { return gone_; }
  // The baud the line runs at now, as agreed with the peer (0: the rate cannot change).
  int lineRate() const { return rates_.rate(); }
  // Bytes held for the peer's frames and messages not yet complete; bounded whatever arrives.
  std::size_t heldBytes() const;

  // Changes each payload that passed its check before it is read, as an undetected line error would:
  // for tests of the whole-file check.
  void SetPayloadFault(std::function<void(std::string&)> fault) { payloadFault_ = std::move(fault); }

 private:
  // An upload whose close is queued, and the transfer stream's offset just past it.
  struct Closing {
    int slot = 0;
    std::uint32_t end = 0;
  };

  // Where a probe goes: in the channel of the overdue frame, at its stream offset.
  struct Probe {
    Channel channel = Channel::Chat;
    std::uint32_t offset = 0;
  };

  void OnFrame(const DecodedFrame& frame);
  // `returnCharacters`: the frame that carried the acknowledgement and the one before it.
  void OnAcknowledgement(const FrameHeader& header, std::size_t returnCharacters);
  // Brings the line's clock within what an acknowledgement shows: everything written up to
  // `confirmedThrough` has left the line, and the acknowledgement took at most the time of
  // `returnCharacters` to come back.
  // `early`: some frame's acknowledgement came before the clock said the frame could have arrived.
  void FollowLine(std::uint64_t confirmedThrough, std::size_t returnCharacters, bool early);
  void OnPayload(Channel channel, const std::string& payload);
  void OnMessage(Message message);
  void OnDownloadData(int slot, std::string body, bool compressed);
  void OnDownloadClose(const CloseMessage& close);
  // An upload is finished once the peer has acknowledged the stream through its close: until then
  // its last bytes may still be lost with the peer.
  void FinishAcknowledgedUploads();
  bool StreamAcknowledgedThrough(Channel channel, std::uint32_t end) const;
  void OnUploadOutcome(const OutcomeMessage& outcome);

  // RateChange::Line.
  std::uint32_t QueueRateMessage(const Message& message) override;
  bool WrittenThrough(std::uint32_t end) const override;
  bool AcknowledgedThrough(std::uint32_t end) const override;
  bool LineEmpty(Instant now) const override;
  std::string SwitchLineRate(int baud, Instant now) override;
  void ReportRate(const RateReport& report) override;

  void Pump(Instant now);
  bool WriteNextFrame(Instant now);
  // True when `channel` has new data and the window has room for a frame of it.
  bool NewDataFits(Channel channel) const;
  bool WriteNewDataFrame(Channel channel, Instant now);
  // The stream bytes a new frame carries at most.
  std::size_t PieceRoom() const;
  void Resend(SendWindow::Frame& frame, Instant now);
  // The oldest frame's acknowledgement is overdue.
  void OnOverdue(SendWindow::Frame& frame);
  void WriteProbe(Instant now);
  // Shortens `frame` to what a new frame carries now; what is cut off waits for new frames.
  void FitToLine(SendWindow::Frame& frame);
  void WriteAckFrame(Instant now);
  // Returns the characters written.
  std::size_t Transmit(SendWindow::Frame& frame, Instant now);
  // Returns the bytes written.
  std::size_t WriteFrame(const FrameHeader& header, std::string_view payload);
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
  // Asks for an immediate wake when something was queued; returns `queued`.
  bool WakeIf(bool queued);
  // True when a frame would be written if the port had room.
  bool WritePending() const;

  FastSettings settings_;
  FastPort& port_;
  FastTimer& timer_;
  FastEvents& events_;

  FrameReader reader_;
  SendWindow sendWindow_;
  ReceiveWindow receiveWindow_;
  FrameLengthTuner tuner_;
  RoundTrip roundTrip_;
  OutgoingStream outgoing_;
  RateChange rates_;
  // By channel: chat, transfer.
  std::array<StreamReassembler, 2> reassemblers_;
  std::array<MessageReader, 2> messages_;
  std::array<std::deque<StreamPiece>, 2> cutOff_;  // stream bytes cut off frames sent again
  std::array<bool, kSlotCount> downloadOpen_{};
  std::array<FileBlockDecoder, kSlotCount> downloads_;
  std::deque<Closing> closing_;  // oldest first
  // By upload slot: files read to their end whose outcome the peer, which promised to tell, has not
  // told yet. The peer tells in the order the files were closed, so an outcome is for the oldest.
  std::array<int, kSlotCount> untold_{};

  Instant now_{};  // the time of the call being handled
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

  FastCounters counters_;
  RateMeter sentRate_;  // the data messages' bodies
  RateMeter receivedRate_;
  ShrinkMeter sentShrink_;
  ShrinkMeter receivedShrink_;
  std::function<void(std::string&)> payloadFault_;
};
