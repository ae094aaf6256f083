#pragma once

#include <QObject>
#include <QString>
#include <functional>

// Desktop notifications through the freedesktop notification service on the session bus. Without a
// bus or a service nothing shows and nothing is said: the window's title and urgency hint still
// tell. Each notification takes the place of the one before, so a busy chat leaves one on screen.
class DesktopNotifier final : public QObject {
  Q_OBJECT

 public:
  // `onClicked` runs when the user clicks the notification on screen.
  DesktopNotifier(QObject* parent, std::function<void()> onClicked);

  // The call does not wait for the service.
  void Show(const QString& summary, const QString& body, const QString& category);

 private slots:
  void OnAction(uint id, const QString& action);

 private:
  std::function<void()> onClicked_;
  uint shown_ = 0;  // the service's number of the notification last shown
};
