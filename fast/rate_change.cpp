#include "fast/rate_change.h"

#include <algorithm>

#include "fast/line_timing.h"

namespace {

constexpr Duration kGuardBase = std::chrono::milliseconds(2);
constexpr int kGuardCharacters = 64;

}  // namespace

RateChange::RateChange(const Limits& limits, Line& line)
    : limits_(limits), line_(line), rate_(limits.startRate), ceiling_(limits.highestRate) {}

void RateChange::Start() {
  if (!MayChange()) return;
  line_.QueueRateMessage(RatesMessage{.highest = static_cast<std::uint32_t>(limits_.highestRate), .tiebreak = limits_.tiebreak});
}

void RateChange::OnMessage(const RatesMessage& message) {
  if (!MayChange()) return;
  peerHighest_ = static_cast<int>(std::min<std::uint32_t>(message.highest, static_cast<std::uint32_t>(limits_.highestRate)));
  peerTiebreak_ = message.tiebreak;
}

// A proposal, an answer or a proof that does not belong to the step this end is at is a late one of
// an earlier try: it is passed over.
void RateChange::OnMessage(const RateStepMessage& message, Instant now) {
  const auto baud = static_cast<std::int64_t>(message.baud);
  switch (message.step) {
    case RateStepMessage::Step::Switch:
      // The proposer proposes a lower rate only once it has left the one this end still proves: on
      // a link that carries both rates (a virtual cable) the proposal can come before this end's
      // second is up, and passed over it would wait for the proposer's own time-out.
      if (state_ == State::Proving && baud < tried_) GiveUp(now, true);
      if (!MayChange() || state_ != State::Idle || baud <= rate_ || baud > ceiling_) return;
      tried_ = static_cast<int>(baud);
      peerProved_ = false;
      answering_ = true;
      messageEnd_ = line_.QueueRateMessage(RateStepMessage{RateStepMessage::Step::Answer, message.baud});
      state_ = State::Answering;
      return;
    case RateStepMessage::Step::Answer:
      if (state_ == State::Proposed && baud == tried_) SwitchAfterGuard(now);
      return;
    case RateStepMessage::Step::Proof:
      // A link that carries both rates (a virtual cable) may bring the peer's proof before this
      // end's own switch point.
      if (state_ != State::Idle && state_ != State::Proposed && baud == tried_) peerProved_ = true;
      return;
  }
}

void RateChange::Advance(Instant now) {
  switch (state_) {
    case State::Idle:
      if (rate_ != limits_.startRate && now - line_.LastHeard() >= kSilenceTime) {
        FallBackForSilence(now);
      } else if (Proposes() && now >= proposeAfter_ && NextCandidate() > 0) {
        Propose(now);
      }
      return;
    case State::Proposed:
      if (now >= deadline_) GiveUp(now, false);
      return;
    case State::Answering:
      if (line_.WrittenThrough(messageEnd_) && line_.LineEmpty(now)) SwitchAfterGuard(now);
      return;
    case State::Switching:
      if (now >= switchAt_) SwitchNow(now);
      return;
    case State::Proving:
      if (peerProved_ && line_.AcknowledgedThrough(messageEnd_)) {
        Settle();
      } else if (now >= deadline_) {
        GiveUp(now, true);
      }
      return;
  }
}

std::optional<Instant> RateChange::NextDeadline() const {
  switch (state_) {
    case State::Idle:
      if (rate_ != limits_.startRate) return line_.LastHeard() + kSilenceTime;
      if (Proposes() && NextCandidate() > 0) return proposeAfter_;
      return std::nullopt;
    case State::Proposed:
    case State::Proving:
      return deadline_;
    case State::Switching:
      return switchAt_;
    case State::Answering:
      return std::nullopt;
  }
  return std::nullopt;
}

int RateChange::NextCandidate() const {
  int candidate = std::min(limits_.highestRate, peerHighest_);
  while (candidate > ceiling_) candidate /= 2;
  return candidate > rate_ ? candidate : 0;
}

void RateChange::Propose(Instant now) {
  tried_ = NextCandidate();
  peerProved_ = false;
  answering_ = false;
  line_.QueueRateMessage(RateStepMessage{RateStepMessage::Step::Switch, static_cast<std::uint32_t>(tried_)});
  state_ = State::Proposed;
  deadline_ = now + kAnswerTime;
}

void RateChange::SwitchAfterGuard(Instant now) {
  state_ = State::Switching;
  switchAt_ = now + kGuardBase + std::chrono::duration_cast<Duration>(std::chrono::seconds(kGuardCharacters * kBitsPerCharacter)) / rate_;
}

void RateChange::SwitchNow(Instant now) {
  previous_ = rate_;
  if (std::string refused = line_.SwitchLineRate(tried_, now); !refused.empty()) {
    line_.ReportRate({.outcome = RateReport::Outcome::PortRefused, .tried = tried_, .rate = rate_, .reason = std::move(refused)});
    ceiling_ = tried_ - 1;
    state_ = State::Idle;
    // The peer may have switched: it finds no proof and comes back before the next try.
    proposeAfter_ = now + kProofTime;
    return;
  }
  rate_ = tried_;
  messageEnd_ = line_.QueueRateMessage(RateStepMessage{RateStepMessage::Step::Proof, static_cast<std::uint32_t>(tried_)});
  state_ = State::Proving;
  deadline_ = now + kProofTime;
}

void RateChange::Settle() {
  state_ = State::Idle;
  line_.ReportRate({.outcome = RateReport::Outcome::Raised, .tried = tried_, .rate = rate_, .reason = {}});
}

void RateChange::GiveUp(Instant now, bool switchedBack) {
  std::string reason;
  if (switchedBack) {
    reason = line_.SwitchLineRate(previous_, now);
    rate_ = previous_;
  }
  ceiling_ = tried_ - 1;
  state_ = State::Idle;
  // The peer's own deadline may come a little later than this end's.
  proposeAfter_ = now + kProofTime;
  line_.ReportRate({.outcome = RateReport::Outcome::NotCarried, .tried = tried_, .rate = rate_, .reason = std::move(reason)});
}

// Both ends at different rates read only garbage, so both come here; the starting rate is the one
// both are sure of.
void RateChange::FallBackForSilence(Instant now) {
  const int left = rate_;
  std::string reason = line_.SwitchLineRate(limits_.startRate, now);
  rate_ = limits_.startRate;
  ceiling_ = limits_.startRate;
  line_.ReportRate({.outcome = RateReport::Outcome::PeerSilent, .tried = left, .rate = rate_, .reason = std::move(reason)});
}
