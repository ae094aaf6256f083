/*
 * Carries port settings between the command line's Options, the PortChoice that a run starts from,
 * and the chooser dialog.
 */
#include "app/chosen_port.h"

#include "app/remembered_settings.h"
#include "ui/port_chooser.h"
#include "ui/system_port_list.h"

PortChoice CommandLineChoice(const Options& options, const RememberedSettings& remembered) {
  return {.device = options.port,
          .baud = options.baud,
          .maxBaud = options.maxBaud,
          .ignoreCts = options.ignoreCts,
          .desktopNotifications = remembered.DesktopNotifications()};
}

// The notification setting stays behind: Options has no field for it, and RunSession hands it to
// the window itself.
void UseChoice(const PortChoice& choice, Options& options) {
  options.port = choice.device;
  options.baud = choice.baud;
  options.maxBaud = choice.maxBaud;
  options.ignoreCts = choice.ignoreCts;
}

std::optional<PortChoice> AskForPort(const PortChoice& offered, const QString& problem) {
  // Declared before the chooser that is given it, so it is destroyed after it.
  SystemPortList ports;
  PortChooser chooser(ports, offered, problem);
  if (chooser.exec() != QDialog::Accepted) return std::nullopt;
  return chooser.Choice();
}
