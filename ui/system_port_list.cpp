/*
 * Lists the serial ports and signals when that list may have changed. A change in a watched folder
 * starts a timer, whose timeout renews the watches and then emits Changed(). Ports() keeps no
 * cache: it reads the links and the ports afresh on each call.
 */
#include "ui/system_port_list.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSerialPortInfo>

namespace {

const QString kStableNames = QStringLiteral("/dev/serial/by-id");
constexpr int kSettleMs = 400;

// Each device node with the link to it under /dev/serial/by-id/.
QHash<QString, QString> StableNamesByDevice() {
  QHash<QString, QString> names;
  // QDir leaves out links to device nodes unless System is asked for. A missing folder gives an
  // empty list.
  const QFileInfoList links = QDir(kStableNames).entryInfoList(QDir::System | QDir::NoDotAndDotDot);
  for (const QFileInfo& link : links) {
    if (link.isSymLink()) names.insert(link.canonicalFilePath(), link.absoluteFilePath());
  }
  return names;
}

}  // namespace

const QStringList SystemPortList::kDeviceFolders = {QStringLiteral("/dev"), QStringLiteral("/dev/serial"),
                                                    kStableNames};

SystemPortList::SystemPortList(QStringList watchedFolders, QObject* parent)
    : PortList(parent), watchedFolders_(std::move(watchedFolders)) {
  settled_.setSingleShot(true);
  settled_.setInterval(kSettleMs);
  connect(&settled_, &QTimer::timeout, this, [this] {
    WatchFolders();
    emit Changed();
  });
  // Each change restarts the wait, so a burst counts once: changes at 0, 100 and 250 ms give one
  // Changed() at about 650 ms.
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, [this] { settled_.start(); });
  WatchFolders();
}

// A folder that is not there yet is watched once it is: its parent's change tells of it.
void SystemPortList::WatchFolders() {
  for (const QString& folder : watchedFolders_) {
    // QFileSystemWatcher drops a folder that is deleted, so one made again is added anew here.
    if (!watcher_.directories().contains(folder) && QFileInfo(folder).isDir()) watcher_.addPath(folder);
  }
}

std::vector<FoundPort> SystemPortList::Ports() const {
  const QHash<QString, QString> stableNames = StableNamesByDevice();
  std::vector<FoundPort> ports;
  for (const QSerialPortInfo& port : QSerialPortInfo::availablePorts()) {
    ports.push_back({.device = port.systemLocation(),
                     .stableName = stableNames.value(port.systemLocation()),
                     .maker = port.manufacturer(),
                     .model = port.description(),
                     .serialNumber = port.serialNumber()});
  }
  return ports;
}
