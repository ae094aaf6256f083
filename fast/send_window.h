#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <utility>

#include "fast/fast_time.h"
#include "fast/frame_codec.h"
#include "fast/stream_piece.h"

// The data frames sent and not yet acknowledged, oldest first, and the rules that send them again:
// at once when a frame sent later is known to have arrived (the line keeps order, so the earlier one
// is lost), when the peer reports it damaged, and when its acknowledgement is late.
class SendWindow {
 public:
  struct Frame {
    std::uint8_t seq = 0;
    Channel channel = Channel::Chat;
    StreamPiece piece;
    bool acked = false;
    bool resendDue = false;
    std::uint64_t transmission = 0;  // order of its latest sending among all sendings
    std::uint64_t sendings = 0;
    Instant deadline{};
    Instant firstExpected{};  // when the first sending's acknowledgement was expected
    Instant latestArrives{};  // when the latest sending reaches the peer at the earliest
    std::uint64_t writtenThrough = 0;  // characters this end had written when the latest sending was
  };

  // When a sending should be acknowledged: `expected` is the latest time on a line that never stalls,
  // `deadline` adds the slack that the acknowledgements measured so far call for. `arrives` is when
  // the sending reaches the peer at the earliest.
  struct Timing {
    Instant arrives{};
    Instant expected{};
    Instant deadline{};
    std::uint64_t writtenThrough = 0;  // characters this end has written, this sending's last included
  };

  // True when a frame of `bytes` more fits: the payloads not yet acknowledged stay within `limit`
  // bytes and the frames within kMaxFramesInFlight.
  bool HasRoom(std::size_t bytes, std::size_t limit) const;

  // Takes a new frame with the next sequence number; it is sent with Sent() right after.
  Frame& Add(Channel channel, StreamPiece piece);
  // Keeps the first `keep` bytes of the frame's piece, for sending it again shorter, and returns the
  // rest, which is to go in new frames.
  StreamPiece Shorten(Frame& frame, std::size_t keep);
  // Records a sending of `frame`.
  void Sent(Frame& frame, Timing timing);

  // Applies an acknowledgement that came at `now`: everything before `ack`, and the frames after it
  // that `received` marks. Returns how many frames it found lost. An acknowledgement of frames never
  // sent is ignored whole.
  std::size_t Acknowledge(std::uint8_t ack, std::uint16_t received, Instant now);
  // How much later than expected the acknowledgements since the last call came, at worst (negative
  // when early); nothing when none of them surely answered a first sending.
  std::optional<Duration> TakeLateness() { return std::exchange(lateness_, std::nullopt); }
  // What the acknowledgements since the last call tell of the line, from the frames sent once that
  // they confirmed: the latest one's `writtenThrough` (everything this end wrote up to there has
  // left the line), and whether one came before its frame could have arrived by the line's clock.
  struct Confirmed {
    std::uint64_t writtenThrough = 0;
    bool early = false;
  };
  std::optional<Confirmed> TakeConfirmed() { return std::exchange(confirmed_, std::nullopt); }
  // The peer saw the frame `seq` damaged. True when it is to be sent again.
  bool Damaged(std::uint8_t seq);
  // Marks for sending again the frames whose acknowledgement is overdue at `now`; returns how many.
  std::size_t Expire(Instant now);

  // The oldest frame of `channel` marked for sending again, or none.
  Frame* NextResend(Channel channel);
  bool HasResendDue() const;
  std::optional<Instant> NextDeadline() const;

  bool empty() const { return frames_.empty(); }
  // True when a frame of `channel` not yet acknowledged carries stream bytes before offset `end`.
  bool HoldsBefore(Channel channel, std::uint32_t end) const;
  // Stream bytes in the frames not yet acknowledged.
  std::size_t unackedBytes() const { return unackedBytes_; }

 private:
  Frame* Find(std::uint8_t seq);
  void Confirm(Frame& frame, Instant now);
  std::size_t MarkLostBefore(std::uint64_t transmission);

  std::deque<Frame> frames_;  // from the oldest unacknowledged on, in sequence order
  std::uint8_t nextSeq_ = 0;
  std::size_t unackedBytes_ = 0;
  std::uint64_t transmissions_ = 0;
  std::uint64_t latestConfirmed_ = 0;  // transmission order of the latest sending known to have arrived
  std::optional<Duration> lateness_;
  std::optional<Confirmed> confirmed_;
};
