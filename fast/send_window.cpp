#include "fast/send_window.h"

#include <algorithm>
#include <utility>

#include "fast/sequence.h"

bool SendWindow::HasRoom(std::size_t bytes, std::size_t limit) const {
  return frames_.size() < kMaxFramesInFlight && unackedBytes_ + bytes <= limit;
}

bool SendWindow::HoldsBefore(Channel channel, std::uint32_t end) const {
  return std::ranges::any_of(frames_, [&](const Frame& frame) {
    return frame.channel == channel && !frame.acked && StreamBefore(frame.piece.offset, end);
  });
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
  if (frame.sendings++ == 0) frame.firstExpected = timing.expected;
  frame.resendDue = false;
  frame.deadline = timing.deadline;
  frame.latestArrives = timing.arrives;
  frame.writtenThrough = timing.writtenThrough;
}

SendWindow::Frame* SendWindow::Find(std::uint8_t seq) {
  if (frames_.empty()) return nullptr;
  const std::size_t index = SeqDistance(frames_.front().seq, seq);
  return index < frames_.size() ? &frames_[index] : nullptr;
}

void SendWindow::Confirm(Frame& frame, Instant now) {
  if (frame.acked) return;
  // An acknowledgement that comes before a second sending could have arrived answers the first one;
  // only those tell how late acknowledgements are (the others may answer either sending).
  if (frame.sendings == 1 || now < frame.latestArrives) {
    const Duration late = now - frame.firstExpected;
    lateness_ = lateness_ ? std::max(*lateness_, late) : late;
  }
  // A frame sent again may have arrived by any of its sendings, so only one sent once tells how far
  // the line has got.
  if (frame.sendings == 1) {
    Confirmed& confirmed = confirmed_ ? *confirmed_ : confirmed_.emplace(Confirmed{0, false});
    confirmed.writtenThrough = std::max(confirmed.writtenThrough, frame.writtenThrough);
    confirmed.early = confirmed.early || now < frame.latestArrives;
  }
  frame.acked = true;
  frame.resendDue = false;
  unackedBytes_ -= frame.piece.bytes.size();
  if (frame.transmission > latestConfirmed_) latestConfirmed_ = frame.transmission;
}

std::size_t SendWindow::Acknowledge(std::uint8_t ack, std::uint16_t received, Instant now) {
  if (frames_.empty()) return 0;
  const std::size_t cumulative = SeqDistance(frames_.front().seq, ack);
  if (cumulative > frames_.size()) return 0;
  for (std::size_t i = 0; i < cumulative; ++i) Confirm(frames_[i], now);
  for (std::size_t bit = 0; bit < kSelectiveAckSpan; ++bit) {
    if ((received >> bit & 1u) == 0) continue;
    if (Frame* frame = Find(SeqAdd(ack, bit + 1)); frame != nullptr) Confirm(*frame, now);
  }
  while (!frames_.empty() && frames_.front().acked) frames_.pop_front();
  return MarkLostBefore(latestConfirmed_);
}

std::size_t SendWindow::MarkLostBefore(std::uint64_t transmission) {
  std::size_t lost = 0;
  for (Frame& frame : frames_) {
    if (frame.acked || frame.resendDue || frame.transmission >= transmission) continue;
    frame.resendDue = true;
    ++lost;
  }
  return lost;
}

bool SendWindow::Damaged(std::uint8_t seq) {
  Frame* frame = Find(seq);
  if (frame == nullptr || frame->acked || frame->resendDue) return false;
  frame->resendDue = true;
  return true;
}

std::size_t SendWindow::Expire(Instant now) {
  std::size_t expired = 0;
  for (Frame& frame : frames_) {
    if (frame.acked || frame.resendDue || frame.deadline > now) continue;
    frame.resendDue = true;
    ++expired;
  }
  return expired;
}

SendWindow::Frame* SendWindow::NextResend(Channel channel) {
  for (Frame& frame : frames_)
    if (frame.resendDue && frame.channel == channel) return &frame;
  return nullptr;
}

bool SendWindow::HasResendDue() const {
  return std::any_of(frames_.begin(), frames_.end(), [](const Frame& frame) { return frame.resendDue; });
}

std::optional<Instant> SendWindow::NextDeadline() const {
  std::optional<Instant> next;
  for (const Frame& frame : frames_)
    if (!frame.acked && !frame.resendDue && (!next || frame.deadline < *next)) next = frame.deadline;
  return next;
}
