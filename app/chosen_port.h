#pragma once

#include <QString>
#include <optional>

#include "app/options.h"
#include "ui/port_choice.h"

class RememberedSettings;

// The port and settings the command line gives, with the desktop notifications as remembered.
PortChoice CommandLineChoice(const Options& options, const RememberedSettings& remembered);

// The options the link is made from, for the port and settings of `choice`.
void UseChoice(const PortChoice& choice, Options& options);

// Shows the port chooser over the serial ports of this computer, offering `offered`; `problem` says
// why the port asked for last could not be opened, when it could not. Nothing when the user cancels.
std::optional<PortChoice> AskForPort(const PortChoice& offered, const QString& problem);
