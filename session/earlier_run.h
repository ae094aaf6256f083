#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "fast/negotiation.h"
#include "ports/timers.h"

// A peer still in the fast mode of an earlier start, which has not yet noticed that this end started
// anew (its program was started again, or its run started over after a lost link). Until this end
// has offered, no peer of this start can send a frame: an accepter switches on this end's offer, an
// offerer on this end's answer, after which this end is in the fast mode too. So a frame that comes
// before is the earlier start's, and after the offer so is any frame that acknowledges something. The
// legacy exchange must neither take such frames for packets nor answer them: what this end said
// meanwhile would be lost on the peer, and their pieces would read as nicknames, messages and file
// names. Reads are dropped until such frames have stopped for kQuiet; by then the peer has noticed
// this end's silence and starts over too, calling with the start token.
//
// A start can open in the middle of such a frame, before any delimiter has come, and a long frame
// comes in reads of a few dozen characters, so a zero byte counts as a frame does. A legacy peer's
// first read is start tokens and at most one packet (the offer's among them), with no zero byte, so
// until a read like that has come, a read that is not one is dropped as well.
class EarlierRun {
 public:
  // Longer than an end in the fast mode stays silent (a keepalive every second).
  static constexpr std::chrono::milliseconds kQuiet{1500};

  // What of `bytes`, read at `now`, the legacy exchange is to take: nothing while the peer's
  // earlier fast mode is still on the line. Frames split across reads are found whole; once this
  // end has `offered`, a frame that acknowledges nothing is a fresh accepter's, handed on from its
  // start for the switch.
  std::optional<std::string> HandOn(std::string_view bytes, SteadyTime now, bool offered);

 private:
  FrameTail tail_;
  std::optional<SteadyTime> lastSeen_;
  bool legacyHeard_ = false;
};
