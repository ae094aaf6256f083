#pragma once

#include <QFileSystemWatcher>
#include <QTimer>

#include "ui/port_list.h"

// The serial ports of this computer as Qt Serial Port finds them through udev: USB adapters with
// their maker, model and serial number, and on-board ports only where a UART answers behind them (a
// PC's kernel names ttyS0 to ttyS31 whether or not it has them). Each with its link under
// /dev/serial/by-id/, where udev keeps one.
//
// Plugging is seen where udev's work lands, in the folders /dev and /dev/serial/by-id (inotify,
// through QFileSystemWatcher), rather than through a udev monitor: that would need udevd's netlink
// messages, which containers and minimal systems lack, while the device nodes appear wherever the
// ports do.
class SystemPortList final : public PortList {
 public:
  // /dev shows a node come and go; /dev/serial appears with the first link, and by-id holds the links.
  static const QStringList kDeviceFolders;

  // Tells of a change in any of `watchedFolders`, those made later included.
  explicit SystemPortList(QStringList watchedFolders = kDeviceFolders, QObject* parent = nullptr);

  std::vector<FoundPort> Ports() const override;

 private:
  void WatchFolders();

  QStringList watchedFolders_;
  QFileSystemWatcher watcher_;
  // udev makes the node first, then its links and its permissions: the list is read once that settles.
  QTimer settled_;
};
