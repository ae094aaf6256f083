#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QWidget>
#include <set>
#include <stdexcept>
#include <string>

#include "ui/form1.h"

// Looks at Form1 from outside, by its controls' object names, as a user sees it.
template <typename Control = QWidget>
Control& ControlNamed(const Form1& form, const char* name) {
  auto* control = form.findChild<Control*>(QString::fromLatin1(name), Qt::FindDirectChildrenOnly);
  if (!control) throw std::runtime_error(std::string("no control ") + name);
  return *control;
}

// Types text into a control key by key, as a Turkish keyboard gives it (QTest's own typing is ASCII
// only).
inline void TypeInto(QWidget& control, const QString& text) {
  for (const QChar character : text) {
    QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
    QApplication::sendEvent(&control, &press);
  }
}

// The names of the controls that would be on screen with the window.
inline std::set<std::string> VisibleControls(const Form1& form) {
  std::set<std::string> names;
  for (const QWidget* control : form.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
    if (!control->objectName().isEmpty() && control->isVisibleTo(&form)) {
      names.insert(control->objectName().toStdString());
    }
  }
  return names;
}
