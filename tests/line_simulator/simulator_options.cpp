/*
 * Turns the command line into SimulatorOptions, or into a refusal with its reason. getopt_long
 * yields one code per option; plain settings go straight into the options, while the parts of
 * faults gather in FaultParts, because a cut or vanish needs both points and a duration and these
 * may come in any order. A bad value ends the parse at once. Rules that span several options are
 * checked only after the last one is read, and the faults are then built and sorted. The help text
 * is kept beside the parser.
 */
#include "tests/line_simulator/simulator_options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <limits>

namespace {

// The codes start at 256, above every character value, so none can be mistaken for the ':' and '?'
// that getopt_long returns for errors.
enum OptionCode {
  kLinkA = 256, kLinkB, kAliasA, kAliasB, kBaud, kMaxCleanBaud, kNoise, kStallMs, kStallShare, kBurstMs, kSlip,
  kDamageBurst, kDamageShare, kCutAfter, kCutFor, kVanishAfter, kVanishFor, kVanishEnd, kReopen, kControl, kSeed,
  kBuffer, kTrace, kHelp
};

// getopt_long finds the end of the table by the row of nulls, which must stay last. A new option
// needs a code, a row here and a case in the parser or in one of the Take functions; without a
// case each of its values is refused as invalid.
constexpr option kLongOptions[] = {
    {"link-a", required_argument, nullptr, kLinkA},
    {"link-b", required_argument, nullptr, kLinkB},
    {"alias-a", required_argument, nullptr, kAliasA},
    {"alias-b", required_argument, nullptr, kAliasB},
    {"baud", required_argument, nullptr, kBaud},
    {"max-clean-baud", required_argument, nullptr, kMaxCleanBaud},
    {"noise", required_argument, nullptr, kNoise},
    {"stall-ms", required_argument, nullptr, kStallMs},
    {"stall-share", required_argument, nullptr, kStallShare},
    {"burst-ms", required_argument, nullptr, kBurstMs},
    {"slip", required_argument, nullptr, kSlip},
    {"damage-burst", required_argument, nullptr, kDamageBurst},
    {"damage-share", required_argument, nullptr, kDamageShare},
    {"cut-after", required_argument, nullptr, kCutAfter},
    {"cut-for", required_argument, nullptr, kCutFor},
    {"vanish-after", required_argument, nullptr, kVanishAfter},
    {"vanish-for", required_argument, nullptr, kVanishFor},
    {"vanish-end", required_argument, nullptr, kVanishEnd},
    {"reopen", no_argument, nullptr, kReopen},
    {"control", required_argument, nullptr, kControl},
    {"seed", required_argument, nullptr, kSeed},
    {"buffer", required_argument, nullptr, kBuffer},
    {"trace", required_argument, nullptr, kTrace},
    {"help", no_argument, nullptr, kHelp},
    {nullptr, 0, nullptr, 0},
};

constexpr int kHighestBaud = 4'000'000;
// Bounds the stall and burst pauses; the durations of cuts and vanishings go through FaultDuration
// instead.
constexpr double kLongestPauseMs = 60'000;
constexpr std::size_t kLongestDamageBurst = std::size_t{1} << 20;

// The faults' parts as the options give them, put together once all are read.
struct FaultParts {
  // Each repeat of --cut-after adds a point, but there is one duration for all cuts: the last
  // --cut-for given. The vanish fields work the same way.
  std::vector<std::uint64_t> cutPoints;
  // Empty means the option was not given, which PutFaultsTogether needs to know to check the pair.
  std::optional<std::int64_t> cutNanos;
  std::vector<std::uint64_t> vanishPoints;
  std::optional<std::int64_t> vanishNanos;
  int vanishEnd = 1;
  // Tells an explicit "--vanish-end b" from the default, which has the same value 1, so that the
  // option can be refused when no vanishing is asked for.
  bool vanishEndGiven = false;
};

// Starts from fresh options, so nothing read before the refusal reaches the caller; only the
// action and the reason are set.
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
  // from_chars skips no leading space, takes no plus sign and ignores the locale. For an unsigned
  // Number it takes no minus either, so "-1" fails here instead of wrapping to a huge value.
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // All of the text must be used: "96OO" parses as 96 but stops at the first letter O, so it is
  // refused. Empty text and overflow come back as an error. The range is tested as "not inside"
  // because from_chars can read "nan", for which both comparisons are false; testing for "outside"
  // would let it through.
  if (error != std::errc() || stop != end || !(value >= lowest && value <= highest)) return std::nullopt;
  return value;
}

// Puts a valid value into its field; false when there is none.
template <typename Number, typename Field>
bool Store(const std::optional<Number>& value, Field& field) {
  // The field keeps its earlier value when there is none to store. Field may itself be an
  // optional, as for the seed and the fault durations, which then becomes set.
  if (value) field = static_cast<Field>(*value);
  return value.has_value();
}

// A pause of up to a minute, in nanoseconds.
std::optional<std::int64_t> PauseNanos(const std::string& text) {
  // Fractions are allowed, and so is 0: "2.5" becomes 2,500,000 nanoseconds.
  const auto ms = NumberIn(text, 0.0, kLongestPauseMs);
  if (!ms) return std::nullopt;
  return MillisecondsToNanos(*ms);
}

// Reads the value of one numeric option into the settings; false when it is not a valid value.
bool TakeLineValue(int code, const std::string& value, SimulatorOptions& options) {
  LineSettings& line = options.line;
  switch (code) {
    case kBaud:
      // 0 is a valid rate here and stands for an unpaced line.
      return Store(NumberIn(value, 0, kHighestBaud), line.baud);
    case kMaxCleanBaud:
      // The lowest value is 1, so that 0 in the field can only mean that no limit was given; the
      // check against an unpaced line relies on this.
      return Store(NumberIn(value, 1, kHighestBaud), line.maxCleanBaud);
    case kNoise:
      return Store(NumberIn(value, 0.0, 1.0), line.noise);
    case kStallMs:
      return Store(PauseNanos(value), line.stallNanos);
    case kStallShare:
      return Store(NumberIn(value, 0.0, 1.0), line.stallShare);
    case kBurstMs:
      return Store(PauseNanos(value), line.burstNanos);
    case kSlip:
      return Store(NumberIn(value, 0.0, 1.0), line.slip);
    case kDamageBurst:
      // An explicit 0 is refused, so a burst above 0 shows that the option was given; the check
      // that pairs it with the share relies on this.
      return Store(NumberIn(value, std::size_t{1}, kLongestDamageBurst), line.damageBurst);
    case kDamageShare:
      return Store(NumberIn(value, 0.0, 1.0), line.damageShare);
    case kSeed:
      // Covers the whole range of the type, so a seed printed by an earlier run can be given back
      // whatever its value.
      return Store(NumberIn(value, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max()), options.seed);
    case kBuffer:
      // At least one character must fit, and at most 16,777,216.
      return Store(NumberIn(value, std::size_t{1}, std::size_t{1} << 24), line.buffer);
    default:
      return false;
  }
}

// Reads the value of one option of the faults; false when it is not a valid value.
bool TakeFaultValue(int code, const std::string& value, FaultParts& parts) {
  // Appends instead of replacing, which is what lets --cut-after and --vanish-after be repeated.
  // Point 0 is valid, and points may come in any order, as they are sorted later.
  const auto addPoint = [&](std::vector<std::uint64_t>& points) {
    const auto at = NumberIn(value, std::uint64_t{0}, std::numeric_limits<std::uint64_t>::max());
    if (at) points.push_back(*at);
    return at.has_value();
  };
  switch (code) {
    case kCutAfter:
      return addPoint(parts.cutPoints);
    case kVanishAfter:
      return addPoint(parts.vanishPoints);
    case kCutFor:
      return Store(FaultDuration(value), parts.cutNanos);
    case kVanishFor:
      return Store(FaultDuration(value), parts.vanishNanos);
    case kVanishEnd:
      parts.vanishEndGiven = true;
      // The end is kept as an index: "a" gives 0 and "b" gives 1.
      return Store(EndOf(value), parts.vanishEnd);
    default:
      return false;
  }
}

// Must name the same codes as the cases of TakeFaultValue: a fault option left out here would go
// to TakeLineValue, which refuses every code it does not know.
bool IsFaultOption(int code) {
  return code == kCutAfter || code == kCutFor || code == kVanishAfter || code == kVanishFor || code == kVanishEnd;
}

// The faults the options ask for, in the order of their points; a refusal when their parts do not
// go together.
std::optional<std::string> PutFaultsTogether(const FaultParts& parts, std::vector<ScheduledFault>& faults) {
  // The two sides differ when just one part is present. With a point but no duration, empty() is
  // false and !cutNanos is true, so the line is refused; with both or neither the sides agree.
  // This also guarantees that the durations dereferenced in the loops below exist.
  if (parts.cutPoints.empty() != !parts.cutNanos) return "--cut-after and --cut-for go together";
  if (parts.vanishPoints.empty() != !parts.vanishNanos) return "--vanish-after and --vanish-for go together";
  if (parts.vanishEndGiven && parts.vanishPoints.empty()) return "--vanish-end needs --vanish-after";
  for (const std::uint64_t at : parts.cutPoints) {
    // A cut stops both directions, so its end is left at 0.
    faults.push_back({.afterCharacters = at, .fault = {.kind = LineFault::Kind::Cut, .end = 0, .nanos = *parts.cutNanos}});
  }
  for (const std::uint64_t at : parts.vanishPoints) {
    faults.push_back({.afterCharacters = at,
                      .fault = {.kind = LineFault::Kind::Vanish, .end = parts.vanishEnd, .nanos = *parts.vanishNanos}});
  }
  // Cuts at 5000 and 40 with a vanishing at 100 arrive here as 5000, 40, 100 and leave as 40, 100,
  // 5000. The sort is stable, so at equal points a cut stays ahead of a vanishing.
  std::stable_sort(faults.begin(), faults.end(),
                   [](const ScheduledFault& a, const ScheduledFault& b) { return a.afterCharacters < b.afterCharacters; });
  return std::nullopt;
}

// Why the paths the options name cannot all be made, if they cannot.
std::optional<std::string> PathsRefusal(const SimulatorOptions& options) {
  if (options.linkA.empty() || options.linkB.empty()) return "both --link-a and --link-b are needed";
  const std::vector<std::string> paths{options.linkA, options.linkB, options.aliasA, options.aliasB, options.controlPath};
  for (std::size_t i = 0; i < paths.size(); ++i) {
    for (std::size_t j = i + 1; j < paths.size(); ++j) {
      // An empty path is an option that was not given; without the first test two absent aliases
      // would count as the same path. Five paths make ten pairs, and the first clash found is the
      // one reported.
      if (!paths[i].empty() && paths[i] == paths[j]) return "two options name the same path '" + paths[i] + "'";
    }
  }
  return std::nullopt;
}

}  // namespace

// Reads the options in the order given, so the first bad one decides the refusal, and a repeated
// option replaces its earlier value except for the fault points, which add up. getopt_long keeps
// its place in global variables, so two parses must not run at the same time.
SimulatorOptions ParseSimulatorOptions(int argc, char** argv) {
  SimulatorOptions options;
  FaultParts faults;
  bool stallMsGiven = false;
  bool stallShareGiven = false;
  // Keeps getopt_long from printing its own messages; the reason goes back to the caller in the
  // refusal.
  opterr = 0;
  optind = 0;  // glibc: start afresh, so the parser can run more than once
  for (;;) {
    // The leading colon makes a missing value come back as ':' instead of '?', so the two get
    // different reasons. No letter follows it, so there are no short options.
    const int code = getopt_long(argc, argv, ":", kLongOptions, nullptr);
    if (code == -1) break;
    // optarg is null for an option that takes no value, and a std::string must not be built from
    // null.
    const std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
      case kLinkA:
        options.linkA = value;
        break;
      case kLinkB:
        options.linkB = value;
        break;
      case kAliasA:
        options.aliasA = value;
        break;
      case kAliasB:
        options.aliasB = value;
        break;
      case kTrace:
        options.tracePath = value;
        break;
      case kControl:
        options.controlPath = value;
        break;
      case kReopen:
        options.reopen = true;
        break;
      case kHelp:
        // Returns at once, so help is shown even without the links and whatever follows is not
        // read; an invalid option before it has already been refused.
        options.action = SimulatorOptions::Action::ShowHelp;
        return options;
      case ':':
        // optind already points past the option, so the element before it is the one that lacks
        // its value.
        return Refused(std::string("option '") + argv[optind - 1] + "' needs a value");
      case '?':
        return Refused(std::string("unknown option '") + argv[optind - 1] + "'");
      default:
        // Every option without a case of its own ends here and is routed by its code to the fault
        // parts or to the line settings.
        if (!(IsFaultOption(code) ? TakeFaultValue(code, value, faults) : TakeLineValue(code, value, options))) {
          return Refused(std::string("invalid value '") + value + "' for " + argv[optind - 1]);
        }
        // Only reached for valid values. Flags are needed because 0 is a valid stall pause and a
        // valid share, so the fields alone cannot show whether an option was given.
        stallMsGiven |= code == kStallMs;
        stallShareGiven |= code == kStallShare;
    }
  }
  // getopt_long moves plain arguments behind the options as it goes, so a stray one is found here
  // even if it stood between options.
  if (optind < argc) return Refused(std::string("unexpected argument '") + argv[optind] + "'");
  if (const auto refusal = PathsRefusal(options)) return Refused(*refusal);
  if (stallMsGiven != stallShareGiven) return Refused("--stall-ms and --stall-share go together");
  // No flags are needed here, since a given burst is at least 1. A share of 0 counts as not given,
  // so a burst with a share of 0 is refused too.
  if ((options.line.damageBurst > 0) != (options.line.damageShare > 0)) {
    return Refused("--damage-burst and --damage-share go together");
  }
  // Checked after the loop because --baud may come after --max-clean-baud. Without --baud the
  // default rate applies and the limit is accepted.
  if (options.line.maxCleanBaud > 0 && options.line.baud == 0) {
    return Refused("--max-clean-baud needs a paced line: an unpaced one (--baud 0) has no rates");
  }
  if (const auto refusal = PutFaultsTogether(faults, options.faults)) return Refused(*refusal);
  return options;
}

// Option names, defaults and limits are written out in the text, not taken from the table or the
// settings, so a change to either needs one here as well. The adjacent literals join into one
// string, so each line must carry its own newline.
std::string SimulatorHelp(const std::string& program) {
  return "Usage: " + program + " --link-a PATH --link-b PATH [OPTION]...\n"
         "Joins two pseudo-terminals as the two ends of a UART null-modem line (8N1). PATH of each\n"
         "end becomes a symbolic link to its device; \"ready\" on stdout says both exist. The\n"
         "devices have no modem lines (CTS, DCD): a program on them sees none, and a cut or a\n"
         "vanished end shows to it only as silence or a hang-up.\n"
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
         "  --slip P            each character is, with chance P, lost or doubled (half each), as\n"
         "                      a flipped start or stop bit does\n"
         "  --damage-burst N    after a share F of the characters, chosen at random, the next N\n"
         "  --damage-share F      characters each cross with one random bit flipped (the two go\n"
         "                      together)\n"
         "  --stall-ms MS       after a share F of the characters, chosen at random, the line pauses\n"
         "  --stall-share F       MS milliseconds before the next one (the two go together)\n"
         "  --burst-ms N        characters that have crossed are handed on every N ms, as a USB\n"
         "                      adapter's latency timer does (default 0: each as it arrives)\n"
         "  --cut-after CHARS   cut the cable once the line has taken CHARS characters, both\n"
         "  --cut-for MS          directions together, and join it again MS ms later (the two go\n"
         "                      together; --cut-after may be given again for more cuts, each\n"
         "                      counted from the start). While cut, nothing crosses either way:\n"
         "                      what is written, and what was still on the line, is lost\n"
         "  --vanish-after CHARS\n"
         "  --vanish-for MS     once the line has taken CHARS characters, end --vanish-end's\n"
         "  --vanish-end a|b      device goes as an unplugged USB adapter does (default b): its\n"
         "                      program's descriptor hangs up (reads end, writes give EIO), its links go,\n"
         "                      and MS ms later a new device is made under the same links. Nothing\n"
         "                      crosses meanwhile. --vanish-after may be given again\n"
         "  --alias-a PATH      a second symbolic link to end A's device, made again with it, as\n"
         "  --alias-b PATH        /dev/serial/by-id/ names an adapter however it is numbered\n"
         "  --reopen            when an end's program closes its device, the line waits for the\n"
         "                      next program to open it (nothing crosses meanwhile) instead of\n"
         "                      hanging up the other end and ending\n"
         "  --control FIFO      make a named pipe FIFO and take commands written to it, one a\n"
         "                      line, at run time: \"cut MS\" (a cut of MS ms), \"cut\" (until\n"
         "                      \"join\"), \"join\", \"vanish a|b MS\" (as --vanish-for), \"stats\"\n"
         "                      (the statistics so far to stderr). E.g. echo 'cut 8000' >FIFO\n"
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
         "the simulator exits (unless --reopen); it exits on SIGTERM and SIGINT as well. Each\n"
         "direction is separate. Each cut, join, vanished and returned end is told on stderr with\n"
         "the characters taken so far, e.g. \"line_simulator: cut for 8000 ms after 1234 characters\".\n"
         "\n"
         "On exit one line per direction goes to stderr, e.g.\n"
         "  a->b: 12345 characters, 3 bits flipped, 0 garbled, 17 stalls, 4567 runs, 0 overlaps, 1 lost,\n"
         "  2 slipped, 1 doubled, 96 cut, 12250 carried (all on one line)\n"
         "  characters   read from end A and put on the line toward B (after the start)\n"
         "  bits flipped characters damaged by --noise or a damage burst\n"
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
         "  slipped, doubled\n"
         "               characters --slip lost, and doubled\n"
         "  cut          characters that went nowhere: the cable was cut, or an end was closed or\n"
         "               had vanished\n"
         "  carried      characters handed on to B's device\n"
         "\n"
         "Exit status: 0 when the line ended or a signal ended it, 1 when the devices, links or the\n"
         "FIFO could not be made, 2 on an invalid command line.\n";
}
