#include "tests/line_simulator/simulator_options.h"

#include <getopt.h>

#include <charconv>
#include <cmath>
#include <limits>

namespace {

enum OptionCode { kLinkA = 256, kLinkB, kBaud, kMaxCleanBaud, kNoise, kStallMs, kStallShare, kBurstMs, kSeed, kBuffer, kTrace, kHelp };

constexpr option kLongOptions[] = {
    {"link-a", required_argument, nullptr, kLinkA},
    {"link-b", required_argument, nullptr, kLinkB},
    {"baud", required_argument, nullptr, kBaud},
    {"max-clean-baud", required_argument, nullptr, kMaxCleanBaud},
    {"noise", required_argument, nullptr, kNoise},
    {"stall-ms", required_argument, nullptr, kStallMs},
    {"stall-share", required_argument, nullptr, kStallShare},
    {"burst-ms", required_argument, nullptr, kBurstMs},
    {"seed", required_argument, nullptr, kSeed},
    {"buffer", required_argument, nullptr, kBuffer},
    {"trace", required_argument, nullptr, kTrace},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

constexpr int kHighestBaud = 4'000'000;
constexpr double kLongestPauseMs = 60'000;

SimulatorOptions Refused(std::string why) {
  SimulatorOptions refused;
  refused.action = SimulatorOptions::Action::Refuse;
  refused.refusal = std::move(why);
  return refused;
}

// The whole of `text` as a number from `lowest` to `highest`.
template <typename Number>
std::optional<Number> NumberIn(const std::string& text, Number lowest, Number highest) {
  Number value{};
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || stop != end || !(value >= lowest && value <= highest)) return std::nullopt;
  return value;
}

std::int64_t MillisecondsToNanos(double ms) { return std::llround(ms * 1e6); }

// Reads the value of one numeric option into the settings; false when it is not a valid value.
bool TakeValue(int code, const std::string& value, SimulatorOptions& options) {
  LineSettings& line = options.line;
  switch (code) {
    case kBaud: {
      const auto baud = NumberIn(value, 0, kHighestBaud);
      if (baud) line.baud = *baud;
      return baud.has_value();
    }
    case kMaxCleanBaud: {
      const auto baud = NumberIn(value, 1, kHighestBaud);
      if (baud) line.maxCleanBaud = *baud;
      return baud.has_value();
    }
    case kNoise: {
      const auto noise = NumberIn(value, 0.0, 1.0);
      if (noise) line.noise = *noise;
      return noise.has_value();
    }
    case kStallMs: {
      const auto ms = NumberIn(value, 0.0, kLongestPauseMs);
      if (ms) line.stallNanos = MillisecondsToNanos(*ms);
      return ms.has_value();
    }
    case kStallShare: {
      const auto share = NumberIn(value, 0.0, 1.0);
      if (share) line.stallShare = *share;
      return share.has_value();
    }
    case kBurstMs: {
      const auto ms = NumberIn(value, 0.0, kLongestPauseMs);
      if (ms) line.burstNanos = MillisecondsToNanos(*ms);
      return ms.has_value();
    }
    case kSeed: {
      const auto seed = NumberIn(value, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max());
      if (seed) options.seed = *seed;
      return seed.has_value();
    }
    case kBuffer: {
      const auto buffer = NumberIn(value, std::size_t{1}, std::size_t{1} << 24);
      if (buffer) line.buffer = *buffer;
      return buffer.has_value();
    }
    default:
      return false;
  }
}

}  // namespace

SimulatorOptions ParseSimulatorOptions(int argc, char** argv) {
  SimulatorOptions options;
  bool stallMsGiven = false;
  bool stallShareGiven = false;
  opterr = 0;
  optind = 0;  // glibc: start afresh, so the parser can run more than once
  for (;;) {
    const int code = getopt_long(argc, argv, ":", kLongOptions, nullptr);
    if (code == -1) break;
    const std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
      case kLinkA:
        options.linkA = value;
        break;
      case kLinkB:
        options.linkB = value;
        break;
      case kTrace:
        options.tracePath = value;
        break;
      case kHelp:
        options.action = SimulatorOptions::Action::ShowHelp;
        return options;
      case ':':
        return Refused(std::string("option '") + argv[optind - 1] + "' needs a value");
      case '?':
        return Refused(std::string("unknown option '") + argv[optind - 1] + "'");
      default:
        if (!TakeValue(code, value, options)) {
          return Refused(std::string("invalid value '") + value + "' for " + argv[optind - 1]);
        }
        stallMsGiven |= code == kStallMs;
        stallShareGiven |= code == kStallShare;
    }
  }
  if (optind < argc) return Refused(std::string("unexpected argument '") + argv[optind] + "'");
  if (options.linkA.empty() || options.linkB.empty()) return Refused("both --link-a and --link-b are needed");
  if (options.linkA == options.linkB) return Refused("--link-a and --link-b name the same path");
  if (stallMsGiven != stallShareGiven) return Refused("--stall-ms and --stall-share go together");
  if (options.line.maxCleanBaud > 0 && options.line.baud == 0) {
    return Refused("--max-clean-baud needs a paced line: an unpaced one (--baud 0) has no rates");
  }
  return options;
}

std::string SimulatorHelp(const std::string& program) {
  return "Usage: " + program + " --link-a PATH --link-b PATH [OPTION]...\n"
         "Joins two pseudo-terminals as the two ends of a UART null-modem line (8N1). PATH of each\n"
         "end becomes a symbolic link to its device; \"ready\" on stdout says both exist.\n"
         "\n"
         "  --baud N            the rate both devices start at (default 57600), 10 bit times a\n"
         "                      character. Each direction then runs at the rate its writer's\n"
         "                      device is set to, as a program sets it (termios), and a\n"
         "                      character sent while the reader's device is at another rate\n"
         "                      arrives as another byte, as a UART out of step reads it. An end\n"
         "                      whose program never sets a rate stays at N. 0: no line time at\n"
         "                      all, and the ends' rates are not looked at\n"
         "  --max-clean-baud N  a weak cable: characters sent faster than N baud arrive as\n"
         "                      other bytes even when both ends agree on the rate\n"
         "  --noise P           each character crosses with one random bit flipped with chance P\n"
         "  --stall-ms MS       after a share F of the characters, chosen at random, the line pauses\n"
         "  --stall-share F       MS milliseconds before the next one (the two go together)\n"
         "  --burst-ms N        characters that have crossed are handed on every N ms, as a USB\n"
         "                      adapter's latency timer does (default 0: each as it arrives)\n"
         "  --seed S            repeat the damage of an earlier run (the seed is printed at start)\n"
         "  --buffer BYTES      characters held per direction (default 4096); while that many are\n"
         "                      held, the writer's end is not read, so a writer faster than the line\n"
         "                      waits\n"
         "  --trace FILE        one line per batch handed on: monotonic nanoseconds, direction,\n"
         "                      the bytes in hex\n"
         "  --help              show this help and exit\n"
         "\n"
         "The line starts once both devices are open; characters written before that are lost, as\n"
         "on a real line. When one end closes its device after that, the other end is hung up and\n"
         "the simulator exits; it exits on SIGTERM and SIGINT as well. Each direction is separate.\n"
         "\n"
         "On exit one line per direction goes to stderr, e.g.\n"
         "  a->b: 12345 characters, 3 bits flipped, 0 garbled, 17 stalls, 4567 runs, 0 overlaps, 1 lost\n"
         "  characters   read from end A and put on the line toward B (after the start)\n"
         "  bits flipped characters damaged by --noise\n"
         "  garbled      characters that arrived as other bytes: the two ends' rates differed,\n"
         "               or A's was above --max-clean-baud\n"
         "  stalls       pauses drawn by --stall-share, also those the line was idle through\n"
         "  runs, overlaps\n"
         "               a stretch is what A writes up to the next character B writes toward A;\n"
         "               it is a run when, as it begins, every character toward A has been handed\n"
         "               on to A, and an overlap when characters toward A are still on the line or\n"
         "               queued. With one token on the line every stretch after the start is a\n"
         "               run; with two, overlaps happen all the time.\n"
         "  lost         characters A wrote before the line started\n"
         "\n"
         "Exit status: 0 when the line ended or a signal ended it, 1 when the devices or links\n"
         "could not be made, 2 on an invalid command line.\n";
}
