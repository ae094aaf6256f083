#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "fast/fast_time.h"
#include "fast/frame_codec.h"
#include "fast/round_trip.h"
#include "fast/stream_piece.h"

// The data frames sent and not yet acknowledged, oldest first, and the rules that send them again:
// at once when a frame sent later is known to have arrived (the line keeps order, so the earlier one
// is lost) or when the peer reports it damaged, and, when its acknowledgement is overdue, if the
// session finds no probe to send in its place; never while the line's clock says its latest sending
// is still on the line.
class SendWindow {
 public:
  // Why a frame is to be sent again: it is surely lost, or only its acknowledgement is overdue.
  enum class Resend { None, Lost, TimedOut };

  struct Frame {
    std::uint8_t seq = 0;
    Channel channel{};
    StreamPiece piece;
    bool acked = false;
    Resend resend = Resend::None;
    std::uint64_t transmission = 0;  // order of its latest sending among all sendings
    // The order of its earliest sending that may have arrived: an acknowledgement may answer any
    // sending since the last one known lost.
    std::uint64_t mayHaveArrived = 0;
    Instant mayHaveArrivedLeft{};  // and when that sending left the line, by the clock at its write
    bool sendingsLost = false;  // every sending so far is known lost
    std::uint64_t sendings = 0;
    int timeouts = 0;  // how often its acknowledgement was overdue
    Instant overdueAt{};  // when it last was: the next time-out counts from then
    Instant arrives{};  // when the latest sending reaches the peer at the earliest, by the clock at its write
    Instant leftAt{};   // when the latest sending leaves the line, by the clock as it stands now
    std::uint64_t writtenThrough = 0;  // characters this end had written when the latest sending was
    // Its first sending, which a repair puts right, was written with this header and parity, when
    // this end had written this many characters.
    FrameHeader firstHeader{};
    std::size_t firstParity = 0;
    std::uint64_t firstWrittenThrough = 0;
    bool namedDamaged = false;  // the peer said the latest sending arrived damaged: it holds it
  };

  // A sending: when it reaches the peer at the earliest by the line's clock, and the characters
  // this end has written, this sending's last included.
  struct Timing {
    Instant arrives{};
    std::uint64_t writtenThrough = 0;
  };

  // True when a frame of `bytes` more fits: the payloads not yet acknowledged stay within `limit`
  // bytes and the frames within kMaxFramesInFlight.
  bool HasRoom(std::size_t bytes, std::size_t limit) const;
  // True when a frame more fits within kMaxFramesInFlight.
  bool HasFrameRoom() const;

  // Takes a new frame with the next sequence number; it is sent with Sent() right after.
  Frame& Add(Channel channel, StreamPiece piece);
  // Keeps the first `keep` bytes of the frame's piece, for sending it again shorter, and returns the
  // rest, which is to go in new frames.
  StreamPiece Shorten(Frame& frame, std::size_t keep);
  // Records a sending of `frame`.
  void Sent(Frame& frame, Timing timing);
  // The line's clock has moved: `leavesAt` tells, from a sending's `writtenThrough`, when it leaves
  // the line now, or nothing when it has left. A sending never leaves earlier than it was thought to.
  void FollowClock(const std::function<std::optional<Instant>(std::uint64_t writtenThrough)>& leavesAt);

  // Applies an acknowledgement that came at `now`: everything before `ack`, and the frames after it
  // that `received` marks. Returns how many frames it found lost (those that had only timed out
  // included). An acknowledgement of frames never sent is ignored whole.
  std::size_t Acknowledge(std::uint8_t ack, std::uint16_t received, Instant now);
  // What the acknowledgements since the last call tell of the line, from the frames they confirmed
  // whose sending that arrived is known (sent once, or sent again after all earlier sendings were
  // known lost): the latest one's `writtenThrough` (everything this end wrote up to there has
  // left the line), whether one came before its frame could have arrived by the line's clock, and
  // how long after its frame had left the line the acknowledgement of the latest one came, unless
  // that frame had arrived before a frame it follows and waited for that one to be acknowledged.
  struct Confirmed {
    std::uint64_t writtenThrough = 0;
    bool early = false;
    std::optional<Duration> roundTrip;
  };
  std::optional<Confirmed> TakeConfirmed() { return std::exchange(confirmed_, std::nullopt); }
  // Of the frames the acknowledgements since the last call confirmed whose sending that arrived is
  // not known, the longest time from the earliest sending that may have arrived to its
  // acknowledgement.
  std::optional<Duration> TakeRoundTripAtMost() { return std::exchange(roundTripAtMost_, std::nullopt); }
  // The peer saw the frame `seq` damaged at `now`. The frame when that shows it lost: not when it
  // was already, nor, of a frame sent more than once, when its latest sending is still on the line,
  // for then the damaged one was an earlier sending; and when it counts (below).
  Frame* Damaged(std::uint8_t seq, Instant now);
  // From now on, Acknowledge and Damaged count no losses of frames first sent before this end had
  // written `writtenThrough` characters: those went out with other parity, and a repair sent since
  // puts right what went with it, so they tell nothing of the line as the frames go now. They are
  // still sent again.
  void CountLossesOnlyAfter(std::uint64_t writtenThrough) { lossesCountedAfter_ = writtenThrough; }
  // The oldest frame when its acknowledgement is overdue at `now`, its time-outs counted; none
  // otherwise.
  Frame* Expire(Instant now, const ResendTimeout& timeout);
  // Marks an overdue frame for sending again.
  void MarkOverdue(Frame& frame) { frame.resend = Resend::TimedOut; }

  // The line's rate has changed: the time-outs at the old rate are not held against the frames.
  void ForgetTimeouts();
  // Marks lost every frame not yet acknowledged, all its sendings known lost.
  void LoseAll();

  // The oldest frame of `channel` marked to be sent again for `why`, or none.
  Frame* NextResend(Channel channel, Resend why);
  bool HasResendDue() const;
  // When the next acknowledgement is overdue. Only the oldest frame not yet acknowledged is timed,
  // and not while it waits to be sent again: the line keeps order, so the frames after it are late
  // when it is, and one stall of the line would otherwise send the whole window again.
  std::optional<Instant> NextDeadline(const ResendTimeout& timeout) const;

  bool empty() const { return frames_.empty(); }
  // The earliest stream offset that a frame of `channel` not yet acknowledged carries bytes from;
  // none when no such frame carries any.
  std::optional<std::uint32_t> OldestHeld(Channel channel) const;
  // Stream bytes in the frames not yet acknowledged.
  std::size_t unackedBytes() const { return unackedBytes_; }

 private:
  Frame* Find(std::uint8_t seq);
  // `waited`: a frame before it that this acknowledgement confirms was sent after it.
  void Confirm(Frame& frame, Instant now, bool waited);
  std::size_t MarkLostBefore(std::uint64_t transmission);
  // The oldest frame not yet acknowledged, unless it waits to be sent again.
  const Frame* OldestAwaited() const;
  // True when a frame after `oldest` (the oldest not yet acknowledged) has been acknowledged.
  bool LaterFrameArrived(const Frame& oldest) const;

  std::deque<Frame> frames_;  // from the oldest unacknowledged on, in sequence order
  std::uint8_t nextSeq_ = 0;
  std::size_t unackedBytes_ = 0;
  std::uint64_t transmissions_ = 0;
  std::optional<std::uint64_t> lossesCountedAfter_;
  bool LossCounts(const Frame& frame) const { return !lossesCountedAfter_ || frame.firstWrittenThrough > *lossesCountedAfter_; }
  std::uint64_t latestConfirmed_ = 0;  // transmission order of the latest sending surely arrived
  std::uint64_t sampledTransmission_ = 0;  // the sending the round trip in confirmed_ is of
  std::optional<Confirmed> confirmed_;
  std::optional<Duration> roundTripAtMost_;
};
