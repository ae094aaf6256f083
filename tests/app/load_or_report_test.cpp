/*
 * Loads a form whose link points at a device that does not exist and checks that the one failure
 * is told twice in the same words, on standard error and in a message box. The box goes to the
 * handler given to QtToolkit, which records its text and accepts at once, so the test never waits
 * for a click.
 */
#include "app/load_or_report.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QMessageBox>

#include "files/posix_file_access.h"
#include "serial/termios_link.h"
#include "session/session.h"
#include "ui/form1.h"
#include "ui/qt_timers.h"
#include "ui/qt_toolkit.h"

namespace {

TEST(LoadOrReportTest, APortThatCannotBeOpenedIsNamedOnStandardErrorAndInABox) {
  TermiosLink link({.device = "/dev/ttySeriAktarYok"});
  Form1 form;
  std::vector<std::string> boxes;
  bool ended = false;
  QtToolkit toolkit(
      form,
      [&](QDialog& box) {
        if (auto* message = qobject_cast<QMessageBox*>(&box)) boxes.push_back(message->text().toStdString());
        return int{QDialog::Accepted};
      },
      [&] { ended = true; });
  PosixFileAccess files;
  QtTimers timers;
  Session session(link, form, toolkit, files, timers);
  form.SetHandlers(&session);

  testing::internal::CaptureStderr();
  EXPECT_FALSE(LoadOrReport(form, link, toolkit));
  const std::string stderrText = testing::internal::GetCapturedStderr();

  const std::string expected = "Seri port açılamadı: /dev/ttySeriAktarYok: böyle bir aygıt yok.";
  EXPECT_EQ(stderrText, "seriaktar: " + expected + "\n");
  EXPECT_EQ(boxes, std::vector<std::string>{expected});
  // The false result alone reports the failure; the toolkit's last callback stays uncalled.
  EXPECT_FALSE(ended);
}

}  // namespace
