/*
 * Turns the command line into an Options value. ParseOptions lets getopt_long walk the arguments,
 * fills in the fields as options come, and checks combinations only after the last one. The first
 * bad option ends the walk with a fresh Options that holds just the refusal, so nothing parsed
 * before it leaks out. Nothing is printed here; the caller acts on `action`.
 */
#include "app/options.h"

#include <getopt.h>

#include <charconv>
#include <optional>

#include "app/app_texts.h"
#include "ports/serial_link.h"

namespace {

enum OptionCode {
  kHelp = 'h',
  // The long-only codes start above any character value, so they cannot collide with 'h' or with
  // the ':' and '?' that getopt_long returns for errors.
  kPort = 256,
  kChoosePort,
  kBaud,
  kMaxBaud,
  kVirtualCable,
  kCableBaud,
  kIgnoreCts,
  kLegacy,
  kVersion
};

constexpr option kLongOptions[] = {
    {"port", required_argument, nullptr, kPort},
    {"choose-port", no_argument, nullptr, kChoosePort},
    {"baud", required_argument, nullptr, kBaud},
    {"max-baud", required_argument, nullptr, kMaxBaud},
    {"virtual-cable", required_argument, nullptr, kVirtualCable},
    {"cable-baud", required_argument, nullptr, kCableBaud},
    {"ignore-cts", no_argument, nullptr, kIgnoreCts},
    {"legacy", no_argument, nullptr, kLegacy},
    {"help", no_argument, nullptr, kHelp},
    {"version", no_argument, nullptr, kVersion},
    {nullptr, 0, nullptr, 0},
};

Options Refused(std::string why) {
  Options refused;
  refused.action = Options::Action::Refuse;
  refused.refusal = std::move(why);
  return refused;
}

// A rate from `lowest` to the highest a Linux port takes, the whole of `text`; else a refusal of
// `option` with it.
std::optional<Options> TakeBaud(const std::string& option, const std::string& text, int lowest, int& baud) {
  int value = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, value);
  // All of the text must be used up: "9600x" parses as 9600 but stops at the x and is refused. An
  // overflowing number sets `error`, and empty text does too. `baud` is written only on success.
  if (error == std::errc() && stop == end && value >= lowest && value <= kHighestPortBaud) {
    baud = value;
    return std::nullopt;
  }
  return Refused(InvalidRateRefusal(option, text, lowest, kHighestPortBaud));
}

}  // namespace

Options ParseOptions(int argc, char** argv) {
  Options options;
  // These flags record that an option was given, which the values cannot tell: --port=/dev/ttyS0
  // equals the default.
  bool cableBaudGiven = false;
  bool portSettingGiven = false;
  // Silences getopt's own English messages, as the refusals are worded here.
  opterr = 0;
  optind = 0;  // glibc: start afresh, so the parser can run more than once
  for (;;) {
    int index = -1;
    // The leading ':' makes a missing value come back as ':' rather than '?', so it gets its own
    // refusal.
    const int code = getopt_long(argc, argv, ":h", kLongOptions, &index);
    if (code == -1) break;
    const std::string value = optarg != nullptr ? optarg : "";
    switch (code) {
      case kPort:
        options.port = value;
        portSettingGiven = true;
        break;
      case kChoosePort:
        options.choosePort = true;
        break;
      case kBaud:
        if (auto refused = TakeBaud("--baud", value, kLowestPortBaud, options.baud)) return *refused;
        portSettingGiven = true;
        break;
      case kMaxBaud:
        if (auto refused = TakeBaud("--max-baud", value, kLowestPortBaud, options.maxBaud)) return *refused;
        break;
      case kVirtualCable:
        options.cableName = value;
        break;
      case kCableBaud:
        if (auto refused = TakeBaud("--cable-baud", value, 0, options.cableBaud)) return *refused;
        cableBaudGiven = true;
        break;
      case kIgnoreCts:
        options.ignoreCts = true;
        break;
      case kLegacy:
        options.legacy = true;
        break;
      // Help and version end the walk at once, so order counts: "--help --baud=x" shows the help,
      // while "--baud=x --help" is refused.
      case kHelp:
        options.action = Options::Action::ShowHelp;
        return options;
      case kVersion:
        options.action = Options::Action::ShowVersion;
        return options;
      case ':':
        return Refused(NeedsValueRefusal(argv[optind - 1]));
      default:
        return Refused(UnknownOptionRefusal(argv[optind - 1]));
    }
  }
  // The optind > 1 test keeps the program's own name from being taken for the "--".
  const bool afterDoubleDash = optind > 1 && std::string(argv[optind - 1]) == "--";
  if (optind < argc && !afterDoubleDash) return Refused(ExtraArgumentRefusal(argv[optind]));
  options.toolkitArguments.assign(argv + optind, argv + argc);
  // Checked after the walk so that the order of the options does not matter. --max-baud sets no
  // flag and may go with a cable.
  if (!options.cableName.empty() && (portSettingGiven || options.ignoreCts || options.choosePort)) {
    return Refused(kCableWithPortRefusal);
  }
  if (options.cableName.empty() && cableBaudGiven) return Refused(kCableBaudWithoutCableRefusal);
  return options;
}
