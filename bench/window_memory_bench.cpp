// What the window's own pieces cost as a session goes on: the resident memory after each batch of
// openings of the open-file dialog (shown and closed, as a user who cancels it), and after each
// batch of log lines. The dialog is kept for the run, and the log view holds its newest lines only,
// so both should level off. Needs an X server (DISPLAY) or QT_QPA_PLATFORM=offscreen, where the
// dialog costs less.
// Usage: window_memory_bench [DIALOG_OPENINGS] [LOG_LINES]   (default 240 12000)
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "ui/form1.h"
#include "ui/qt_toolkit.h"

namespace {

long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.starts_with("VmRSS:")) return std::stol(line.substr(6));
  }
  return 0;
}

// Shown long enough for its folder to be listed, then cancelled.
int ShowAndCancel(QDialog& dialog) {
  QTimer::singleShot(150, &dialog, [&dialog] { dialog.reject(); });
  return dialog.exec();
}

void Report(const char* what, int done, long startKiB) {
  const long now = ResidentKiB();
  std::printf("  %6d %s: %ld KiB resident, %+ld KiB since the first batch\n", done, what, now, now - startKiB);
  std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const int openings = argc > 1 ? std::atoi(argv[1]) : 240;
  const int lines = argc > 2 ? std::atoi(argv[2]) : 12000;
  Form1 form;
  form.ShowChatScreen();
  form.show();
  QtToolkit toolkit(form, ShowAndCancel);

  std::printf("file dialog, opened and cancelled:\n");
  long start = 0;
  for (int done = 1; done <= openings; ++done) {
    toolkit.ChooseFile("Yollamak İstediğiniz Dosyayı Seçiniz");
    QApplication::processEvents();
    if (done == openings / 6) start = ResidentKiB();
    if (done % (openings / 6) == 0) Report("openings", done, start);
  }

  std::printf("log lines:\n");
  for (int done = 1; done <= lines; ++done) {
    form.LogAppend("olcum : uzun oturum mesaji " + std::to_string(done) + ", bir sohbet satiri kadar uzun");
    if (done % 100 == 0) QApplication::processEvents();
    if (done == lines / 12) start = ResidentKiB();
    if (done % (lines / 12) == 0) Report("lines", done, start);
  }
  return 0;
}
