#pragma once

#include <poll.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "tests/line_simulator/batch_trace.h"
#include "tests/line_simulator/line_direction.h"
#include "tests/line_simulator/pty_end.h"
#include "tests/line_simulator/run_counter.h"
#include "tests/line_simulator/simulator_options.h"
#include "tests/line_simulator/stop_signals.h"

// The two ends and the two directions between them, driven by one poll loop on the monotonic
// clock. It sleeps until a character is due, an end can be read or written, or, while an end's
// device is not open, a few milliseconds have passed to look again.
class NullModemLine {
 public:
  // Makes both ends and their links; throws std::runtime_error when one cannot be made.
  NullModemLine(const SimulatorOptions& options, std::uint64_t seed);

  // Runs until one end's program closes its device after the start (the other end is then hung
  // up), or until a stop signal comes.
  void Run(const StopSignals& stop) {
    while (!stop.requested() && Turn(stop.waitMask())) {
    }
  }

  // One line per direction, as the help describes.
  std::string Statistics() const;

 private:
  struct Side {
    Side(const std::string& linkPath, const LineSettings& line, std::uint64_t seed, std::string label);
    // This end's device sends at its rate toward the other's, which samples at its own.
    void FollowRates(const Side& to) { outgoing.FollowRates(end.Rate(), to.end.Rate()); }
    PtyEnd end;
    LineDirection outgoing;  // from this end toward the other
    RunCounter runs;  // of what this end writes
    std::uint64_t lost = 0;
    bool open = false;
    std::string direction;  // "a->b"
  };

  // One wait and what it brought; false when the line has ended.
  bool Turn(const sigset_t& waitMask);
  void NoticeOpenedEnds();
  void HandOn(Side& from, Side& to, std::int64_t now);
  std::optional<std::int64_t> WaitNanos(std::int64_t now) const;
  // False when the end has gone.
  bool Read(Side& from, Side& to, std::int64_t now);
  pollfd WatchOf(const Side& side, const Side& other) const;

  std::array<Side, 2> sides_;
  bool started_ = false;
  bool paced_;  // false: an unpaced line, which does not look at the ends' rates
  BatchTrace trace_;
};
