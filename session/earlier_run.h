#pragma once

#include <chrono>
#include <functional>
#include <memory>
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
// first bytes are start tokens and at most one packet (the offer's among them), with no zero byte,
// after which it waits for the answer and its line goes quiet. A legacy end reads as fast as the line
// brings characters, so a piece of a frame can come one character at a time and open like a packet;
// but a fast peer writes a frame whole, and its line never pauses inside one. So until a legacy
// packet has been heard, what looks like one is held, joined with what follows, and handed on once
// the line has been quiet for kSettle; what stops looking like one on the way is dropped.
class EarlierRun {
 public:
  // Longer than an end in the fast mode stays silent (a keepalive every second).
  static constexpr std::chrono::milliseconds kQuiet{1500};
  // Longer than a USB adapter holds back a chunk (16 ms unless a user raised it) together with a
  // loaded desktop's scheduling delays; a legacy peer waits for its answer without a time-out, and
  // one of this program calls again only after a second.
  static constexpr std::chrono::milliseconds kSettle{100};

  struct Line {
    std::function<std::string()> readWaiting;  // every byte that waits on the port, or ""
    std::function<bool()> offered;             // this end has offered in this run
    std::function<void(std::string_view)> handOn;  // to the legacy exchange
  };
  EarlierRun(Timers& timers, Line line);

  // Hands on to the legacy exchange what of the bytes that wait it is to take: nothing while the
  // peer's earlier fast mode is still on the line. Frames split across reads are found whole; once
  // this end has offered, a frame that acknowledges nothing is a fresh accepter's, handed on from its
  // start for the switch.
  void OnDataReceived() { Take(line_.readWaiting()); }

 private:
  void Take(std::string_view bytes);
  void Hold(std::string_view bytes);
  void DropHeld();
  void HandOnSettled();

  Timers& timers_;
  Line line_;
  std::unique_ptr<Timer> settle_;
  FrameTail tail_;
  std::optional<SteadyTime> lastSeen_;
  bool legacyHeard_ = false;
  std::string held_;
};
