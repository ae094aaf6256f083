#pragma once

#include <poll.h>

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/line_simulator/batch_trace.h"
#include "tests/line_simulator/control_fifo.h"
#include "tests/line_simulator/line_direction.h"
#include "tests/line_simulator/line_fault.h"
#include "tests/line_simulator/pty_end.h"
#include "tests/line_simulator/run_counter.h"
#include "tests/line_simulator/simulator_options.h"
#include "tests/line_simulator/stop_signals.h"

// The two ends and the two directions between them, driven by one poll loop on the monotonic
// clock. It sleeps until a character is due, an end can be read or written, a command comes on the
// control FIFO, a fault ends, or, while an end's device is not open, a few milliseconds have passed
// to look again. Characters cross only while both ends are open and the cable is not cut.
class NullModemLine {
 public:
  // Makes both ends and their links; throws std::runtime_error when one cannot be made.
  NullModemLine(const SimulatorOptions& options, std::uint64_t seed);

  // Runs until one end's program closes its device after the start (the other end is then hung
  // up; with --reopen the line waits for the next program instead), or until a stop signal comes.
  // Throws std::runtime_error when a vanished end's device cannot be made again.
  void Run(const StopSignals& stop) {
    while (!stop.requested() && Turn(stop.waitMask())) {
    }
  }

  // One line per direction, as the help describes.
  std::string Statistics() const;

 private:
  struct Side {
    Side(const std::string& link, const std::string& alias, const LineSettings& line, std::uint64_t seed,
         std::string label);
    // This end's device sends at its rate toward the other's, which samples at its own.
    void FollowRates(const Side& to) {
      if (end && to.end) outgoing.FollowRates(end->Rate(), to.end->Rate());
    }
    std::optional<PtyEnd> end;  // none while its device has vanished
    std::string linkPath;
    std::string aliasPath;
    int startBaud;
    LineDirection outgoing;  // from this end toward the other
    RunCounter runs;  // of what this end writes
    std::uint64_t lost = 0;
    bool open = false;
    std::optional<std::int64_t> backAt;  // while its device has vanished: when it comes again
    std::string direction;  // "a->b"
  };

  // One wait and what it brought; false when the line has ended.
  bool Turn(const sigset_t& waitMask);
  void NoticeOpenedEnds();
  void EndFaults(std::int64_t now);
  void FollowCuts(std::int64_t now);
  void Apply(const LineFault& fault, std::int64_t now);
  void TakeControls(std::int64_t now);
  void HandOn(Side& from, Side& to, std::int64_t now);
  std::optional<std::int64_t> WaitNanos(std::int64_t now) const;
  // False when the end has gone.
  bool Read(Side& from, Side& to, std::int64_t now);
  pollfd WatchOf(const Side& side, const Side& other) const;
  // Notes a fault on stderr with the characters taken so far, for a script to find its moment.
  void Tell(const std::string& what) const;

  std::array<Side, 2> sides_;
  bool started_ = false;
  bool paced_;  // false: an unpaced line, which does not look at the ends' rates
  bool reopen_;
  BatchTrace trace_;
  ControlFifo control_;
  std::vector<ScheduledFault> scheduled_;
  std::size_t nextScheduled_ = 0;
  std::uint64_t taken_ = 0;  // characters taken onto the line, both directions together
  std::optional<std::int64_t> cutUntil_;  // while cut: when it joins again
};
