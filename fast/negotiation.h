#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "fast/fast_settings.h"

// One end's side of the agreement on the fast mode, inside the legacy token exchange: when to offer,
// how to answer an offer, and when the offerer has heard enough to switch or to stay. The exchange
// asks it about every read and every Idle it would write; it writes nothing itself.
// The bytes from the last frame delimiter on, kept across reads so that a frame split between them is
// found whole; at most one longest frame.
class FrameTail {
 public:
  // What was kept, then `read`; keeps the new tail.
  std::string Join(std::string_view read);
  void Clear() { tail_.clear(); }
  std::size_t size() const { return tail_.size(); }

 private:
  std::string tail_;
};

class Negotiation {
 public:
  // `legacyOnly`: the run never offers and answers an offer as a legacy end would (`--legacy`).
  Negotiation(bool legacyOnly, const FastSettings& own);

  struct Verdict {
    enum class Action {
      Legacy,  // handle the read as a legacy packet, as always
      Ignore,  // a damaged answer to this end's offer: nothing to handle
      Accept,  // write `answer` as this turn's packet, then switch
      Switch,  // switch now; `fastBytes` are the fast mode's first bytes
    };
    Action action = Action::Legacy;
    std::string answer;
    std::string fastBytes;
  };
  // What one read from the peer, taken as one packet, means. `legacyKind`: its first character is
  // one of the legacy protocol's kinds.
  Verdict OnRead(std::string_view read, bool legacyKind);

  // The offer to write in place of the Idle that this turn would write because nothing is due, or
  // nothing. At most once a run, and only after the peer has been heard.
  std::optional<std::string> OfferInPlaceOfIdle();

  // While an offer waits for its answer, every turn writes Idle: whatever the user does then waits.
  bool holdsSending() const { return state_ == State::Offered; }
  // True once this end has offered in this run.
  bool offered() const { return state_ != State::Open; }
  // The settings to run the fast mode with, once switched.
  const FastSettings& agreed() const { return agreed_; }

 private:
  enum class State { Open, Offered, Legacy, Fast };

  Verdict OnReplyToOffer(std::string_view read, bool legacyKind);
  Verdict SwitchTo(const FastSettings& agreed, std::string fastBytes);

  bool legacyOnly_;
  FastSettings own_;
  FastSettings agreed_;
  State state_ = State::Open;
  bool heardPeer_ = false;
  int legacyPacketsSinceOffer_ = 0;
  FrameTail unfinishedFrame_;  // while an answer is awaited
};

// Where in `bytes` a frame of the fast mode begins whose header checks and which acknowledges
// nothing, as every frame does of an end that has just switched, since the offerer has sent it none:
// the position of the delimiter before it, or 0 when the frame opens `bytes`; nothing when there is
// none. The frames of a peer still in the fast mode of an earlier start acknowledge what it had.
std::optional<std::size_t> FindFastFrame(std::string_view bytes);
// True when `bytes` hold a frame of the fast mode whose header checks, whatever it acknowledges, or
// a report or a repair, which have none.
bool HoldsFastFrame(std::string_view bytes);

