#pragma once

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "files/posix_file_access.h"
#include "session/session.h"
#include "tests/support/first_packets.h"
#include "tests/support/loopback_link.h"
#include "tests/ui/form_probe.h"
#include "ui/form1.h"
#include "ui/qt_toolkit.h"

// Readable failure messages for texts of the window.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

// One program end: a real window and the program's own core on one end of a loopback cable, with
// `folder` as its working folder.
struct WindowEnd {
  explicit WindowEnd(LoopbackEnd& l, const SessionOptions& options = {}, const std::string& folder = ".")
      : link(l), files(folder), session(link, form, toolkit, files, link.timers(), options) {
    link.SetEvents(&session);
    link.Record(true);
    form.SetHandlers(&session);
  }
  QLineEdit& Box(const char* name) { return ControlNamed<QLineEdit>(form, name); }
  void Type(const char* box, const QString& text) { TypeInto(Box(box), text); }
  void Key(const char* box, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QTest::keyClick(&Box(box), key, modifiers);
  }
  void TypeLine(const char* box, const QString& text) {
    Type(box, text);
    Key(box, Qt::Key_Return);
  }

  LoopbackEnd& link;
  Form1 form;
  QtToolkit toolkit{form};
  PosixFileAccess files;
  Session session;
};

// Two windows joined by a loopback cable; the test pumps the turns.
struct WindowPair {
  WindowPair() = default;
  WindowPair(const SessionOptions& options, const std::string& folderA, const std::string& folderB)
      : a(cable.a(), options, folderA), b(cable.b(), options, folderB) {}

  // Both load, a first, and pump until each has received its first packet.
  void Load() {
    EXPECT_TRUE(a.form.Load());
    EXPECT_TRUE(b.form.Load());
    PumpUntilBothStarted(cable, a.session, b.session);
  }
  void EnterNicknames(const QString& nickA, const QString& nickB) {
    a.TypeLine("txtRumuz", nickA);
    b.TypeLine("txtRumuz", nickB);
    Turns(100);
  }
  void Turns(std::size_t count) { cable.PumpAll(count); }

  LoopbackCable cable;
  WindowEnd a{cable.a()};
  WindowEnd b{cable.b()};
};
