#pragma once

#include <QSettings>
#include <QString>
#include <optional>

#include "ui/port_choice.h"

// What the program keeps from one run to the next, in the user's configuration folder:
// $XDG_CONFIG_HOME/seriaktar/seriaktar.conf, by default ~/.config/seriaktar/seriaktar.conf. The port
// last chosen in the port chooser with its settings, and the nickname last taken. A file that cannot
// be written is said on stderr, with its path; the program goes on without it.
class RememberedSettings {
 public:
  RememberedSettings();

  // Nothing when no port has been chosen yet, or what is kept is not a choice the program can take.
  std::optional<PortChoice> LastChoice() const;
  void KeepChoice(const PortChoice& choice);
  // On unless the user has turned them off in the chooser.
  bool DesktopNotifications() const;
  QString Nickname() const;
  void KeepNickname(const QString& nickname);

  QString FileName() const { return settings_.fileName(); }

 private:
  void Save();

  QSettings settings_;
};
