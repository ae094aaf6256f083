#include "app/link_choice.h"

#include "serial/termios_link.h"
#include "serial/virtual_cable.h"

std::unique_ptr<PolledLink> MakeLink(const Options& options) {
  if (!options.cableName.empty()) {
    return std::make_unique<VirtualCable>(VirtualCable::Options{.name = options.cableName, .baud = options.cableBaud});
  }
  return std::make_unique<TermiosLink>(TermiosLink::Options{.device = options.port, .ignoreCts = options.ignoreCts});
}
