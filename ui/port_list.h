#pragma once

#include <QObject>
#include <QString>
#include <vector>

// One serial port present on this computer, as the port chooser lists it.
struct FoundPort {
  QString device{};  // the kernel's node: /dev/ttyUSB0, /dev/ttyS0
  // Its link under /dev/serial/by-id/, which keeps its name from plug to plug and whatever else is
  // plugged; empty for ports without one (on-board ports).
  QString stableName{};
  QString maker{};
  QString model{};
  QString serialNumber{};

  bool operator==(const FoundPort&) const = default;
};

// The serial ports present, and word whenever they may have changed: a device plugged or unplugged.
class PortList : public QObject {
  Q_OBJECT

 public:
  using QObject::QObject;
  virtual std::vector<FoundPort> Ports() const = 0;

 signals:
  void Changed();
};
