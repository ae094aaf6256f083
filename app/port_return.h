#pragma once

#include <QObject>
#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <string>

class PortList;

// A serial port whose device went away (a USB adapter unplugged: the port hung up) is opened again
// once it is back, under the same path or under the same /dev/serial/by-id/ name, whichever node
// the kernel gave it this time. The port list tells when devices come and go; a port it does not
// list (a pseudo-terminal's link, a path of the user's own) is looked for under its path now and then.
class PortReturn final : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kLookEvery{1000};

  struct Port {
    std::function<bool()> gone;                             // the device has hung up
    std::function<bool(const std::string& device)> reopen;  // true when it opened on `device`
  };

  // `device` is the port as the user named it; `back` runs once it has opened again.
  PortReturn(PortList& ports, std::string device, Port port, std::function<void()> back);

 private:
  void Look();
  void LookAtPath();

  PortList& ports_;
  std::string device_;
  QString stableName_;  // of `device_` when the port list knows one
  Port port_;
  std::function<void()> back_;
  QTimer pathWatch_;
};
