#pragma once

#include <string>

// The port and settings the user runs on, as chosen in the port chooser or given on the command line.
struct PortChoice {
  std::string device;  // a device path: /dev/ttyUSB0, a name under /dev/serial/by-id/, a pseudo-terminal
  int baud = 0;
  // The highest rate the fast mode may raise the line to.
  int maxBaud = 0;
  // Three-wire cables: the peer's presence is not read from CTS.
  bool ignoreCts = false;
  // Whether the window tells of new messages and files on the desktop while it is not in front.
  bool desktopNotifications = true;

  bool operator==(const PortChoice&) const = default;
};
