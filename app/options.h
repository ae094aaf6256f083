#pragma once

#include <string>
#include <vector>

#include "ports/serial_link.h"

// What the command line asks for. Without options the program opens /dev/ttyS0.
struct Options {
  enum class Action { Run, ShowHelp, ShowVersion, Refuse };
  Action action = Action::Run;
  std::string port = "/dev/ttyS0";
  // The port and its settings are chosen in the port chooser at start, offered as last chosen.
  bool choosePort = false;
  int baud = kDefaultPortBaud;  // of the serial port; both ends must be given the same
  // The highest rate the fast mode may raise the line to, with a peer that may too.
  int maxBaud = kDefaultPortBaud;
  std::string cableName;  // empty: a real port
  int cableBaud = kDefaultPortBaud;
  bool ignoreCts = false;
  // Stays in the legacy protocol: never offers the fast mode and answers an offer as a legacy end.
  bool legacy = false;
  // Arguments after "--", handed to the window toolkit (for example -geometry +0+0).
  std::vector<std::string> toolkitArguments;
  // Why the command line was refused, when it was.
  std::string refusal;
};

// GNU style: long options with "=VALUE" or the value as the next argument, unique abbreviations.
Options ParseOptions(int argc, char** argv);

