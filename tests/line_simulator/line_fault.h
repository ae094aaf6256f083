#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Something done to the cable while it runs, from the command line or the control FIFO.
struct LineFault {
  enum class Kind {
    Cut,  // nothing crosses either way, as with a pulled cable
    Join,  // a cut ends
    Vanish,  // one end's device goes, as an unplugged USB adapter, and comes again
    Statistics,  // the statistics so far go to stderr
  };
  Kind kind = Kind::Cut;
  int end = 0;  // Vanish: 0 for end A, 1 for end B
  std::int64_t nanos = 0;  // how long it lasts; a Cut of 0 lasts until a Join
};

// A fault the line does once, when it has taken that many characters in both directions together
// since the start.
struct ScheduledFault {
  std::uint64_t afterCharacters = 0;
  LineFault fault;
};

// The longest a cut or a vanished device lasts, in milliseconds.
constexpr double kLongestFaultMs = 3'600'000;

// One command of the control FIFO: "cut [MS]", "join", "vanish a|b MS" or "stats"; none, with
// `why` set, when it is not one.
std::optional<LineFault> ParseControl(std::string_view command, std::string& why);

// "a" or "b" as the index of that end; none for anything else.
std::optional<int> EndOf(std::string_view name);

// Milliseconds as the simulator's nanoseconds.
std::int64_t MillisecondsToNanos(double ms);

// How long a fault lasts, from its milliseconds: above 0, at most kLongestFaultMs; none for
// anything else.
std::optional<std::int64_t> FaultDuration(const std::string& ms);
