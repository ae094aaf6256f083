/*
 * Keeps the chosen port, the notification setting and the nickname in an INI file through one
 * QSettings object. Reads check what they find, since the file may be missing or edited, and fall
 * back to defaults or to no choice at all. Each Keep method sets its values and then calls Save,
 * which writes them out and reports a failure.
 */
#include "app/remembered_settings.h"

#include <QStandardPaths>
#include <iostream>

#include "app/app_texts.h"
#include "ports/serial_link.h"

namespace {

// These keys are the file's format: renaming one makes the value already stored under it go
// unread. The part before the slash becomes the INI section.
const QString kDevice = QStringLiteral("port/device");
const QString kBaud = QStringLiteral("port/baud");
const QString kMaxBaud = QStringLiteral("port/max-baud");
const QString kIgnoreCts = QStringLiteral("port/ignore-cts");
const QString kDesktopNotifications = QStringLiteral("window/desktop-notifications");
const QString kNickname = QStringLiteral("chat/nickname");

QString SettingsFile() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
         QStringLiteral("/seriaktar/seriaktar.conf");
}

// A rate the port can be set to, or 0: a file edited by hand may hold anything.
int RateOf(const QSettings& settings, const QString& key) {
  bool number = false;
  // A missing key or text such as "fast" leaves `number` false and so gives 0.
  const int rate = settings.value(key).toInt(&number);
  return number && rate >= kLowestPortBaud && rate <= kHighestPortBaud ? rate : 0;
}

}  // namespace

RememberedSettings::RememberedSettings() : settings_(SettingsFile(), QSettings::IniFormat) {
  // A broken file is only reported; the getters then use their defaults for what could not be
  // read.
  if (settings_.status() == QSettings::FormatError) {
    std::cerr << SettingsUnreadableWarning(FileName().toStdString());
  }
}

std::optional<PortChoice> RememberedSettings::LastChoice() const {
  PortChoice choice{.device = settings_.value(kDevice).toString().toStdString(),
                    .baud = RateOf(settings_, kBaud),
                    .maxBaud = RateOf(settings_, kMaxBaud),
                    .ignoreCts = settings_.value(kIgnoreCts, false).toBool(),
                    .desktopNotifications = DesktopNotifications()};
  // All or nothing: a kept device with a baud of 9600 but an unreadable max-baud gives no choice,
  // and the caller offers the command line's settings instead.
  if (choice.device.empty() || choice.baud == 0 || choice.maxBaud == 0) return std::nullopt;
  return choice;
}

// RunWindow calls this once the port has opened, and only for a choice made in the chooser.
void RememberedSettings::KeepChoice(const PortChoice& choice) {
  settings_.setValue(kDevice, QString::fromStdString(choice.device));
  settings_.setValue(kBaud, choice.baud);
  settings_.setValue(kMaxBaud, choice.maxBaud);
  settings_.setValue(kIgnoreCts, choice.ignoreCts);
  settings_.setValue(kDesktopNotifications, choice.desktopNotifications);
  Save();
}

// Read apart from LastChoice, so the setting holds even when no usable port is kept.
bool RememberedSettings::DesktopNotifications() const { return settings_.value(kDesktopNotifications, true).toBool(); }

QString RememberedSettings::Nickname() const { return settings_.value(kNickname).toString(); }

void RememberedSettings::KeepNickname(const QString& nickname) {
  settings_.setValue(kNickname, nickname);
  Save();
}

// Written at once: the program may end by a signal or when the peer goes, without unwinding.
void RememberedSettings::Save() {
  // The status is meaningful only after sync, which does the actual writing.
  settings_.sync();
  if (settings_.status() == QSettings::AccessError) {
    std::cerr << SettingsUnsavedWarning(FileName().toStdString());
  }
}
