#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "fast/fast_time.h"
#include "fast/messages.h"

// What became of one try of another line rate, for the user.
struct RateReport {
  enum class Outcome {
    Raised,       // both ends proved `tried`: the line runs at it
    NotCarried,   // no proof in time: the line is back at `rate`, and `tried` is not asked for again
    PortRefused,  // this end's port would not take `tried` (`reason` says why): it stayed at `rate`
    PeerSilent,   // nothing readable came at `tried` for a while: back at the starting `rate` for good
  };
  Outcome outcome = Outcome::Raised;
  int tried = 0;
  int rate = 0;
  std::string reason;
  friend bool operator==(const RateReport&, const RateReport&) = default;
};

// One end's side of raising the line rate once both ends are in the fast mode. Each end that may
// raise it states the highest rate it is allowed; the end with the larger tie-break number proposes
// the lower of the two highest, the other answers and switches once its answer has left the line,
// the proposer switches on reading the answer, and both prove the rate with a message sent at it.
// A rate that is not proved within a second on both sides is left at once on both, and the next
// lower one (half of it) is tried, down to the starting rate.
class RateChange {
 public:
  struct Limits {
    int startRate = 0;    // baud the line runs at when the fast mode begins; 0: it cannot change
    int highestRate = 0;  // the most this end may raise it to
    std::uint32_t tiebreak = 0;
  };

  // What the change needs of the line it runs on.
  class Line {
   public:
    // Queues `message` in the chat stream; returns the stream offset just past it.
    virtual std::uint32_t QueueRateMessage(const Message& message) = 0;
    // Everything in the chat stream before `end` has been written to the port.
    virtual bool WrittenThrough(std::uint32_t end) const = 0;
    // Everything in the chat stream before `end` has been acknowledged by the peer.
    virtual bool AcknowledgedThrough(std::uint32_t end) const = 0;
    // Everything written has left the line.
    virtual bool LineEmpty(Instant now) const = 0;
    // When a frame whose header checked last came from the peer.
    virtual Instant LastHeard() const = 0;
    // Sets the port and the session's timing to `baud`: empty, or why the port would not.
    virtual std::string SwitchLineRate(int baud, Instant now) = 0;
    virtual void ReportRate(const RateReport& report) = 0;

   protected:
    ~Line() = default;
  };

  static constexpr Duration kAnswerTime = std::chrono::seconds(2);
  static constexpr Duration kProofTime = std::chrono::seconds(1);
  static constexpr Duration kSilenceTime = std::chrono::seconds(2);

  RateChange(const Limits& limits, Line& line);

  // States this end's highest rate, when it may raise the rate at all.
  void Start();
  void OnMessage(const RatesMessage& message);
  void OnMessage(const RateStepMessage& message, Instant now);
  // Goes on as far as the time and the line's progress allow.
  void Advance(Instant now);

  // While the rate is being switched or proved no new file data goes: whatever is on the line then
  // may be lost and has to be sent again.
  bool holdsTransfer() const { return state_ != State::Idle; }
  // While this end's answer leaves at the old rate, nothing else is written.
  bool holdsLine() const {
    return (state_ == State::Answering && line_.WrittenThrough(messageEnd_)) || (state_ == State::Switching && answering_);
  }
  std::optional<Instant> NextDeadline() const;
  int rate() const { return rate_; }

 private:
  enum class State { Idle, Proposed, Answering, Switching, Proving };

  bool MayChange() const { return limits_.startRate > 0 && limits_.highestRate > limits_.startRate; }
  bool Proposes() const { return peerHighest_ > 0 && limits_.tiebreak > peerTiebreak_; }
  // The rate to propose next: the lower highest rate, halved until it is within the ceiling; 0 when
  // that is not above the current rate.
  int NextCandidate() const;
  void Propose(Instant now);
  // Both ends switch a guard time after the answer has left the line: the characters in a UART's
  // FIFO or a USB adapter's buffer are in no count of unsent bytes.
  void SwitchAfterGuard(Instant now);
  void SwitchNow(Instant now);
  void Settle();
  // The tried rate was not proved; back to `previous_` if this end had left it.
  void GiveUp(Instant now, bool switchedBack);
  void FallBackForSilence(Instant now);

  Limits limits_;
  Line& line_;
  State state_ = State::Idle;
  int rate_ = 0;
  int ceiling_ = 0;  // no rate above this is tried again
  int peerHighest_ = 0;
  std::uint32_t peerTiebreak_ = 0;
  int tried_ = 0;
  int previous_ = 0;
  Instant deadline_{};
  Instant proposeAfter_{};
  std::uint32_t messageEnd_ = 0;  // just past this end's answer or proof in the chat stream
  bool peerProved_ = false;
  bool answering_ = false;  // this end answered the proposal of the try under way
  Instant switchAt_{};
};
