/*
 * Waits for a lost port and reopens it. The constructor notes the port's stable name while it is
 * listed; later the list's Changed signal leads to Look, or a timer to LookAtPath if it was
 * unlisted. Both call back_ only after a successful reopen.
 */
#include "app/port_return.h"

#include <QFileInfo>

#include "ui/port_list.h"

namespace {

bool Names(const FoundPort& port, const QString& device) { return port.device == device || port.stableName == device; }

}  // namespace

PortReturn::PortReturn(PortList& ports, std::string device, Port port, std::function<void()> back)
    : ports_(ports), device_(std::move(device)), port_(std::move(port)), back_(std::move(back)) {
  const QString named = QString::fromStdString(device_);
  bool listed = false;
  for (const FoundPort& found : ports_.Ports()) {
    if (!Names(found, named)) continue;
    listed = true;
    stableName_ = found.stableName;
  }
  connect(&ports_, &PortList::Changed, this, [this] { Look(); });
  if (!listed) {
    connect(&pathWatch_, &QTimer::timeout, this, [this] { LookAtPath(); });
    pathWatch_.start(kLookEvery);
  }
}

void PortReturn::LookAtPath() {
  // The order matters: reopening is tried only once the port is gone and its path exists.
  if (port_.gone() && QFileInfo::exists(QString::fromStdString(device_)) && port_.reopen(device_)) back_();
}

void PortReturn::Look() {
  if (!port_.gone()) return;
  const QString named = QString::fromStdString(device_);
  for (const FoundPort& found : ports_.Ports()) {
    // A port named /dev/ttyUSB0 that returns as /dev/ttyUSB1 is matched by its stable name.
    // Without the empty test, ports lacking such a name would match each other.
    const bool same = Names(found, named) || (!stableName_.isEmpty() && found.stableName == stableName_);
    if (same && port_.reopen(found.device.toStdString())) {
      back_();
      return;
    }
  }
}
