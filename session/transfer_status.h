#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "fast/fast_time.h"
#include "fast/rate_meter.h"
#include "ports/file_transfer.h"
#include "ports/timers.h"

class WindowOps;
struct TransferSlots;

// What the status bar and the bars' tooltips tell: the mode, and while files move each file's name,
// share, bytes, rate and time left, the rate each way, the time left for the files in flight and how
// much their data shrink on the line.
class TransferStatus {
 public:
  // How often the figures are brought up to date while files move: as work of the end comes, which
  // it does many times a second while a file moves in either mode.
  static constexpr std::chrono::milliseconds kEvery{1000};

  // The end that runs the line: the legacy exchange, later the fast mode.
  class Line {
   public:
    virtual std::string Mode() const = 0;
    // What the line carries, in characters per second: no rate shown goes beyond it.
    virtual double CharactersPerSecond() const = 0;
    // File bytes per second that the line carried each way, as the end measured them; none where the
    // slots' own counts are the best there is.
    virtual std::optional<double> SendRate(Instant /*now*/) { return std::nullopt; }
    virtual std::optional<double> ReceiveRate(Instant /*now*/) { return std::nullopt; }
    // How many times smaller the file data were on the line than the files each way: 1 where they
    // cross as they are. The line carries as many more bytes of the files.
    virtual double SendShrink(Instant /*now*/) { return 1; }
    virtual double ReceiveShrink(Instant /*now*/) { return 1; }

   protected:
    ~Line() = default;
  };

  TransferStatus(const TransferSlots& transfer, WindowOps& window, Timers& timers, Line& line);

  // From now on `line` runs the line; the texts follow at once.
  void UseLine(Line& line);
  // Brings the texts up to date.
  void Refresh();
  // After any work of the end: a file that has started or ended shows at once, the figures of files
  // that move every kEvery.
  void Follow();

 private:
  // A file in one of the six slots, by bar: 0..2 the uploads, 3..5 the downloads.
  struct Slot {
    bool active = false;
    std::string name;
    std::int64_t done = 0;
    std::int64_t size = 0;
  };
  struct Meter {
    RateMeter rate;
    std::int64_t counted = 0;
    Instant countedAt{};
    bool active = false;
  };

  Slot SlotOf(int index) const;
  void Count(int index, const Slot& slot, Instant now);
  // Bytes per second: of the way of bars `first` to `first` + 2; of a slot's own count, and their
  // sum over a way; of a file.
  double WayRate(int first, Instant now);
  double OwnRate(int index, Instant now);
  double OwnRates(int first, Instant now);
  double FileRate(int index, Instant now);
  double Shrink(int first, Instant now) { return first == 0 ? line_->SendShrink(now) : line_->ReceiveShrink(now); }
  // The part of the status bar for one way: the files of bars `first` to `first` + 2.
  std::string Direction(const char* way, int first, Instant now);
  std::string StatusText(Instant now);

  const TransferSlots& slots_;
  WindowOps& window_;
  Timers& timers_;
  Line* line_;
  std::array<Meter, 2 * kSlotCount> meters_{};
  bool shownMoving_ = false;
  SteadyTime shownAt_{};
};
