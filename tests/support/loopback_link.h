#pragma once

#include <array>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ports/serial_link.h"
#include "tests/support/stepped_timers.h"

class LoopbackCable;

// One end of an in-memory null-modem cable. What one end writes, the other reads; CTS is high while
// the other end is open. Notifications wait in the cable until a test pumps them.
class LoopbackEnd final : public SerialLink {
 public:
  Result<void> Open() override;
  void Write(std::string_view packet) override;
  std::string ReadAll() override;
  bool CtsHigh() const override;

  // Closing drops the other end's CTS, as a program that ends does.
  void Close();
  // Changes what this end writes on its way to the other end, as a damaging line would; what is
  // recorded is what was written.
  void Damage(std::function<void(std::string&)> damage) { damage_ = std::move(damage); }
  // Every packet this end wrote, in order, while recording is on.
  void Record(bool on) { recording_ = on; }
  const std::vector<std::string>& written() const { return written_; }
  // The cable's timers, for whatever runs on this end.
  SteppedTimers& timers() const;
  std::size_t writeCount() const { return writeCount_; }

 private:
  friend class LoopbackCable;
  explicit LoopbackEnd(LoopbackCable& cable) : cable_(cable) {}
  LoopbackEnd& peer() const;
  void Deliver(bool data);

  LoopbackCable& cable_;
  bool open_ = false;
  bool recording_ = false;
  std::string inbox_;
  std::vector<std::string> written_;
  std::function<void(std::string&)> damage_;
  std::size_t writeCount_ = 0;
};

// Two ends joined in memory. A write queues one data notification for the other end; a change of
// presence queues a CTS notification. Pump delivers them one at a time, oldest first, so a test
// decides the order of turns. The cable's timers run on a clock of their own, which moves only when
// nothing else waits: then Pump moves it to the next timer's deadline, as idle time would pass.
class LoopbackCable {
 public:
  LoopbackCable();
  LoopbackCable(const LoopbackCable&) = delete;
  LoopbackCable& operator=(const LoopbackCable&) = delete;

  LoopbackEnd& a() { return a_; }
  LoopbackEnd& b() { return b_; }

  // Delivers the oldest waiting notification, or else runs the next timer; false when neither waits.
  bool Pump();
  // Pumps until nothing waits or `limit` notifications were delivered; returns how many were.
  std::size_t PumpAll(std::size_t limit);
  std::size_t waiting() const { return queue_.size(); }
  SteppedTimers& timers() { return timers_; }

 private:
  friend class LoopbackEnd;
  struct Notification {
    LoopbackEnd* to;
    bool data;  // data received, else CTS changed
  };
  void Queue(LoopbackEnd* to, bool data) { queue_.push_back({to, data}); }

  LoopbackEnd a_;
  LoopbackEnd b_;
  std::deque<Notification> queue_;
  SteppedTimers timers_;
};
