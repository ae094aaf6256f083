#pragma once

#include <QObject>
#include <QSocketNotifier>

class PolledLink;

// Lets Qt's event loop drive a link: when the link's descriptor is readable, its work is done on
// the loop's thread, nested loops of modal dialogs included.
class LinkDriver final : public QObject {
  Q_OBJECT

 public:
  explicit LinkDriver(PolledLink& link);

 private:
  PolledLink& link_;
  QSocketNotifier notifier_;
};
