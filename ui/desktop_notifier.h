#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>

// Desktop notifications through the freedesktop notification service on the session bus. Without a
// bus or a service nothing shows and nothing is said: the window's title and urgency hint still
// tell. Each notification takes the place of the one before, so a busy chat leaves one on screen.
class DesktopNotifier final : public QObject {
 public:
  explicit DesktopNotifier(QObject* parent);

  // The call does not wait for the service.
  void Show(const QString& summary, const QString& body, const QString& category);

 private:
  uint shown_ = 0;  // the service's number of the notification last shown
};
