/*
 * Shows notifications through D-Bus and runs onClicked_ when the one on screen is clicked. The id
 * in shown_ ties the two halves together: the service's reply to Show sets it, the next Show sends
 * it back as the notification to replace, and OnAction compares clicks with it. Nothing here
 * blocks, as both replies and clicks arrive through the event loop.
 */
#include "ui/desktop_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

#include "ui/ui_texts.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kServersDefaultTimeout = -1;
// The action of a click on the notification itself; a service that shows actions as buttons shows
// its caption.
const QString kClickAction = QStringLiteral("default");

}  // namespace

DesktopNotifier::DesktopNotifier(QObject* parent, std::function<void()> onClicked)
    : QObject(parent), onClicked_(std::move(onClicked)) {
  // The slot is found by its text signature at run time, so OnAction's parameter types must stay
  // in step with this string and with the signal's.
  QDBusConnection::sessionBus().connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), this,
                                        SLOT(OnAction(uint, QString)));
}

void DesktopNotifier::OnAction(uint id, const QString& action) {
  // The signal can also tell of other programs' notifications, so the id has to match as well as
  // the action.
  if (id == shown_ && action == kClickAction) onClicked_();
}

void DesktopNotifier::Show(const QString& summary, const QString& body, const QString& category) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected()) return;
  QDBusMessage notify = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
  const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("org.seriaktar.seriaktar")},
                          {QStringLiteral("category"), category}};
  // A service that reads markup in the body would take a "<" of the text for a tag.
  notify << QStringLiteral("SeriAktar") << shown_ << QStringLiteral("seriaktar") << summary << body.toHtmlEscaped()
         << QStringList{kClickAction, kShowWindowCaption} << hints << kServersDefaultTimeout;
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
  connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* call) {
    const QDBusPendingReply<uint> reply = *call;
    // After an error the earlier id stays, and the next Show asks to replace that one.
    if (!reply.isError()) shown_ = reply.value();
    call->deleteLater();
  });
}
