// Two windows on a loopback cable with the program's own core between them: what one user types
// reaches the other one's log.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include "link/loopback_link.h"
#include "link/session.h"
#include "tests/ui/form_probe.h"
#include "transfer/posix_file_access.h"
#include "ui/form1.h"
#include "ui/qt_toolkit.h"

namespace {

struct End {
  explicit End(LoopbackEnd& l) : link(l) {
    link.SetEvents(&session);
    form.SetHandlers(&session);
  }
  void Type(const char* box, const QString& text) {
    auto& entry = ControlNamed<QLineEdit>(form, box);
    // Key by key, as a Turkish keyboard gives them: QTest types ASCII only.
    for (const QChar character : text) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(character));
      QApplication::sendEvent(&entry, &press);
    }
    QTest::keyClick(&entry, Qt::Key_Return);
  }
  LoopbackEnd& link;
  Form1 form;
  QtToolkit toolkit{form};
  PosixFileAccess files;
  Session session{link, form, toolkit, files};
};

TEST(TwoWindows, NicknamesAndAMessageTypedInOneWindowAreLoggedInTheOther) {
  LoopbackCable cable;
  End a(cable.a()), b(cable.b());
  a.form.Load();
  b.form.Load();
  cable.PumpAll(10);
  EXPECT_EQ(VisibleControls(a.form).count("txtRumuz"), 1u);
  a.Type("txtRumuz", QStringLiteral("Ayşe"));
  b.Type("txtRumuz", QStringLiteral("Ömer"));
  EXPECT_EQ(VisibleControls(a.form).count("txtMesaj"), 1u);
  a.Type("txtMesaj", QStringLiteral("Günaydın"));
  cable.PumpAll(200);
  EXPECT_EQ(a.form.LogText(), QStringLiteral("Ayşe : Günaydın\r\n[DEBUG] Yeni kullanıcı giriş yaptı {Ömer}\r\n"));
  EXPECT_EQ(b.form.LogText(), QStringLiteral("[DEBUG] Yeni kullanıcı giriş yaptı {Ayşe}\r\n"
                                             "[DEBUG] Kullanıcı mesaj yazmaya başladı {Ayşe}\r\n"
                                             "Ayşe : Günaydın\r\n"));
}

}  // namespace
