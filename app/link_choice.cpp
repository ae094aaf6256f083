#include "app/link_choice.h"

#include "fast/line_timing.h"
#include "serial/termios_link.h"
#include "serial/virtual_cable.h"

std::unique_ptr<PolledLink> MakeLink(const Options& options) {
  if (!options.cableName.empty()) {
    return std::make_unique<VirtualCable>(VirtualCable::Options{.name = options.cableName, .baud = options.cableBaud});
  }
  return std::make_unique<TermiosLink>(
      TermiosLink::Options{.device = options.port, .baud = options.baud, .ignoreCts = options.ignoreCts});
}

// 8N1: ten bits a character. An unpaced cable is timed as the fastest a port can be, so the fast
// mode's timers still follow its frames; its rate is not raised. The link that may change the rate
// is the caller's to give.
SessionOptions SessionOptionsFor(const Options& options) {
  const int baud = options.cableName.empty() ? options.baud : options.cableBaud;
  return {.fastMode = !options.legacy,
          .charactersPerSecond = (baud > 0 ? baud : kHighestPortBaud) / kBitsPerCharacter,
          .lineRate = baud,
          .highestRate = options.maxBaud,
          .lineRates = nullptr};
}
