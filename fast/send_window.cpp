#include "fast/send_window.h"

#include <algorithm>
#include <utility>

#include "fast/sequence.h"

bool SendWindow::HasRoom(std::size_t bytes, std::size_t limit) const {
  return HasFrameRoom() && unackedBytes_ + bytes <= limit;
}

bool SendWindow::HasFrameRoom() const { return frames_.size() < kMaxFramesInFlight; }

std::optional<std::uint32_t> SendWindow::OldestHeld(Channel channel) const {
  std::optional<std::uint32_t> oldest;
  for (const Frame& frame : frames_) {
    if (frame.channel != channel || frame.acked || frame.piece.bytes.empty()) continue;
    if (!oldest || StreamBefore(frame.piece.offset, *oldest)) oldest = frame.piece.offset;
  }
  return oldest;
}

SendWindow::Frame& SendWindow::Add(Channel channel, StreamPiece piece) {
  unackedBytes_ += piece.bytes.size();
  frames_.push_back(Frame{.seq = nextSeq_, .channel = channel, .piece = std::move(piece)});
  nextSeq_ = SeqAdd(nextSeq_, 1);
  return frames_.back();
}

StreamPiece SendWindow::Shorten(Frame& frame, std::size_t keep) {
  std::string& bytes = frame.piece.bytes;
  if (keep >= bytes.size()) return {};
  StreamPiece rest{.offset = frame.piece.offset + static_cast<std::uint32_t>(keep), .bytes = bytes.substr(keep)};
  bytes.resize(keep);
  unackedBytes_ -= rest.bytes.size();
  return rest;
}

void SendWindow::Sent(Frame& frame, Timing timing) {
  frame.transmission = ++transmissions_;
  if (frame.sendings == 0) frame.firstWrittenThrough = timing.writtenThrough;
  if (frame.sendings++ == 0 || frame.sendingsLost) {
    frame.mayHaveArrived = frame.transmission;
    frame.mayHaveArrivedLeft = timing.arrives;
  }
  frame.sendingsLost = false;
  frame.namedDamaged = false;
  frame.resend = Resend::None;
  frame.arrives = timing.arrives;
  frame.leftAt = timing.arrives;
  frame.writtenThrough = timing.writtenThrough;
}

void SendWindow::FollowClock(const std::function<std::optional<Instant>(std::uint64_t writtenThrough)>& leavesAt) {
  for (Frame& frame : frames_) {
    if (frame.acked) continue;
    if (const std::optional<Instant> at = leavesAt(frame.writtenThrough)) frame.leftAt = std::max(frame.leftAt, *at);
  }
}

SendWindow::Frame* SendWindow::Find(std::uint8_t seq) {
  if (frames_.empty()) return nullptr;
  const std::size_t index = SeqDistance(frames_.front().seq, seq);
  return index < frames_.size() ? &frames_[index] : nullptr;
}

// Only a frame whose sending that arrived is known tells how far the line has got and how long its
// acknowledgement took: that of a frame sent again may answer any sending since the last one known
// lost (Karn's rule).
// A frame that arrived while one before it was missing is acknowledged only with that one, beyond the
// span the acknowledgements mark: its acknowledgement then tells how long the other took.
void SendWindow::Confirm(Frame& frame, Instant now, bool waited) {
  if (frame.acked) return;
  if (frame.mayHaveArrived == frame.transmission) {
    Confirmed& confirmed = confirmed_ ? *confirmed_ : confirmed_.emplace(Confirmed{});
    confirmed.writtenThrough = std::max(confirmed.writtenThrough, frame.writtenThrough);
    confirmed.early = confirmed.early || now < frame.arrives;
    if (!waited && frame.transmission > sampledTransmission_) {
      sampledTransmission_ = frame.transmission;
      confirmed.roundTrip = now - frame.arrives;
    }
  } else {
    const Duration atMost = now - frame.mayHaveArrivedLeft;
    roundTripAtMost_ = std::max(roundTripAtMost_.value_or(atMost), atMost);
  }
  frame.acked = true;
  frame.resend = Resend::None;
  unackedBytes_ -= frame.piece.bytes.size();
  latestConfirmed_ = std::max(latestConfirmed_, frame.mayHaveArrived);
}

std::size_t SendWindow::Acknowledge(std::uint8_t ack, std::uint16_t received, Instant now) {
  if (frames_.empty()) return 0;
  const std::size_t cumulative = SeqDistance(frames_.front().seq, ack);
  if (cumulative > frames_.size()) return 0;
  std::uint64_t latestBefore = 0;  // of the sendings of the frames before, newly confirmed
  const auto confirm = [&](Frame& frame) {
    if (frame.acked) return;
    Confirm(frame, now, frame.transmission < latestBefore);
    latestBefore = std::max(latestBefore, frame.transmission);
  };
  for (std::size_t i = 0; i < cumulative; ++i) confirm(frames_[i]);
  for (std::size_t bit = 0; bit < kSelectiveAckSpan; ++bit) {
    if ((received >> bit & 1u) == 0) continue;
    if (Frame* frame = Find(SeqAdd(ack, bit + 1)); frame != nullptr) confirm(*frame);
  }
  while (!frames_.empty() && frames_.front().acked) frames_.pop_front();
  return MarkLostBefore(latestConfirmed_);
}

std::size_t SendWindow::MarkLostBefore(std::uint64_t transmission) {
  std::size_t lost = 0;
  for (Frame& frame : frames_) {
    if (frame.acked || frame.resend == Resend::Lost || frame.transmission >= transmission) continue;
    frame.resend = Resend::Lost;
    frame.sendingsLost = true;
    if (LossCounts(frame)) ++lost;
  }
  return lost;
}

SendWindow::Frame* SendWindow::Damaged(std::uint8_t seq, Instant now) {
  Frame* frame = Find(seq);
  if (frame == nullptr || frame->acked || frame->resend == Resend::Lost) return nullptr;
  // Of a frame sent once, the damaged sending is that one, whatever the clock says: it has arrived,
  // and a clock a few milliseconds behind the line would leave the frame to its time-out.
  if (frame->sendings > 1 && frame->leftAt > now) return nullptr;
  frame->resend = Resend::Lost;
  frame->namedDamaged = true;
  // Of several sendings, the damaged one may have been any but the latest.
  frame->sendingsLost = frame->sendings == 1;
  return LossCounts(*frame) ? frame : nullptr;
}

const SendWindow::Frame* SendWindow::OldestAwaited() const {
  const auto oldest = std::ranges::find_if(frames_, [](const Frame& frame) { return !frame.acked; });
  return oldest == frames_.end() || oldest->resend != Resend::None ? nullptr : &*oldest;
}

std::optional<Instant> SendWindow::NextDeadline(const ResendTimeout& timeout) const {
  const Frame* oldest = OldestAwaited();
  if (oldest == nullptr) return std::nullopt;
  // Once the back-off is at its longest, counting from the sending alone would leave the deadline
  // in the past: a frame still unanswered would be found overdue again at every wake.
  const Instant from = std::max(oldest->leftAt, oldest->overdueAt);
  // A frame sent after it has arrived, so the line is not the one that is slow: the oldest frame alone
  // was lost, again and again perhaps. Backing off would only make the wait for it longer each time,
  // and while it holds up a full window nothing newer can be confirmed that would end the back-off.
  if (LaterFrameArrived(*oldest)) return from + timeout.base;
  return from + timeout.For(oldest->timeouts);
}

bool SendWindow::LaterFrameArrived(const Frame& oldest) const {
  return std::ranges::any_of(frames_, [&oldest](const Frame& frame) { return frame.acked && &frame != &oldest; });
}

SendWindow::Frame* SendWindow::Expire(Instant now, const ResendTimeout& timeout) {
  const std::optional<Instant> deadline = NextDeadline(timeout);
  if (!deadline || *deadline > now) return nullptr;
  Frame& oldest = *std::ranges::find_if(frames_, [](const Frame& frame) { return !frame.acked; });
  ++oldest.timeouts;
  oldest.overdueAt = now;
  return &oldest;
}

void SendWindow::ForgetTimeouts() {
  for (Frame& frame : frames_) frame.timeouts = 0;
}

void SendWindow::LoseAll() {
  for (Frame& frame : frames_) {
    if (frame.acked) continue;
    frame.resend = Resend::Lost;
    frame.sendingsLost = true;
  }
}

SendWindow::Frame* SendWindow::NextResend(Channel channel, Resend why) {
  for (Frame& frame : frames_)
    if (frame.resend == why && frame.channel == channel) return &frame;
  return nullptr;
}

bool SendWindow::HasResendDue() const {
  return std::ranges::any_of(frames_, [](const Frame& frame) { return frame.resend != Resend::None; });
}
