#include "app/chosen_port.h"

#include <QApplication>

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

void UseChoice(const PortChoice& choice, Options& options) {
  options.port = choice.device;
  options.baud = choice.baud;
  options.maxBaud = choice.maxBaud;
  options.ignoreCts = choice.ignoreCts;
}

std::optional<PortChoice> AskForPort(const PortChoice& offered, const QString& problem) {
  // The chooser is the only window while it is up; closing it must not end the event loop that the
  // main window runs in afterwards.
  const bool quitOnLast = QApplication::quitOnLastWindowClosed();
  QApplication::setQuitOnLastWindowClosed(false);
  SystemPortList ports;
  PortChooser chooser(ports, offered, problem);
  const bool accepted = chooser.exec() == QDialog::Accepted;
  QApplication::setQuitOnLastWindowClosed(quitOnLast);
  if (!accepted) return std::nullopt;
  return chooser.Choice();
}
