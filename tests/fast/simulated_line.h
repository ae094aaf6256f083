#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "fast/fast_time.h"

// One direction of a simulated serial line: characters leave one after another at the line rate and
// arrive whole at the far end, each one damaged (one bit flipped) with a given probability, now and
// then a burst of characters in a row garbled or a character lost or doubled (a slip), and now and
// then the line stalls. The far end's driver hands over what has arrived once a millisecond.
// The sender's and the receiver's rates may change: a character that arrives while the receiver runs
// at another rate than the one it was sent at, or that was sent faster than the line carries cleanly,
// arrives as some other byte.
class SimulatedLine {
 public:
  struct Damage {
    double flippedBitRate = 0;  // share of characters with one bit flipped
    double slipRate = 0;  // share of characters lost or doubled, either as likely
    double burstRate = 0;  // share of characters that start a burst
    std::size_t burstLength = 0;  // characters in a row that a burst garbles
    double stallRate = 0;       // share of characters after which the line stands still
    Duration stall{};
    // Characters on their way that the port's count of unsent bytes leaves out, as those in a USB
    // adapter's buffer or with a pseudo-terminal's peer are.
    std::size_t uncounted = 0;
    int cleanUpTo = 0;  // characters per second above which every character arrives garbled; 0: none
    bool carriesEveryRate = false;  // as a virtual cable: ends at different rates still read each other
  };
  // Changes each write before it goes on the line: none, one or several writes come out.
  using WriteFault = std::function<std::vector<std::string>(std::string)>;

  SimulatedLine(int charactersPerSecond, Damage damage, std::uint64_t seed);

  void Write(std::string_view bytes, Instant now);
  std::size_t Unsent(Instant now) const;
  // The characters that have arrived by `now`.
  std::string TakeArrived(Instant now);
  // When the driver next has something to hand over.
  std::optional<Instant> NextDelivery() const;

  void SetWriteFault(WriteFault fault) { fault_ = std::move(fault); }
  void SetDamage(Damage damage) { damage_ = damage; }
  // The line stands still from `from` for `length`: characters that would leave meanwhile wait.
  void Pause(Instant from, Duration length) { pauses_.push_back({from, from + length}); }
  // Characters written from now on leave at this rate.
  void SetSenderRate(int charactersPerSecond);
  // Characters arriving from now on are read at this rate.
  void SetReceiverRate(int charactersPerSecond) { receiverRate_ = charactersPerSecond; }
  std::uint64_t garbled() const { return garbled_; }
  // Stops delivering: the far end hears nothing more.
  void Cut() { cut_ = true; }

 private:
  void Send(std::string_view bytes, Instant now);
  // The character as the line damages it.
  char Damaged(char c);
  // How many times the character arrives: 1, or 0 or 2 for a slip.
  int Copies();

  struct Crossing {
    Instant arrival;
    char byte;
    int sentAt;  // the sender's rate
  };

  int senderRate_;
  int receiverRate_;
  Duration characterTime_;
  Damage damage_;
  std::mt19937_64 random_;
  std::deque<Crossing> inFlight_;
  std::uint64_t garbled_ = 0;
  std::size_t burstLeft_ = 0;
  Instant lineFreeAt_{};
  WriteFault fault_;
  bool cut_ = false;
  std::vector<std::pair<Instant, Instant>> pauses_;
};
