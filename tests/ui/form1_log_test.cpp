/*
 * Checks what Form1 keeps and shows when lines are appended to its log, how the log is saved, and
 * when a progress bar is written. An appended line goes to two places: LogText, the whole log with
 * CR LF after each line, and the txtMesajlar view, which has one block per line and at most
 * LogView::kShownLines of them. The save tests replace the running of modal dialogs with a
 * function that answers at once, then compare the file with LogText. Progress passes from
 * ShowProgress through QtToolkit to a QProgressBar whose change signal is counted.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <QTextDocument>
#include <string>
#include <memory>

#include "tests/ui/form_probe.h"
#include "transfer/progress_bar.h"
#include "ui/form1.h"
#include "ui/log_file.h"
#include "ui/log_view.h"
#include "ui/qt_toolkit.h"

namespace {

// An empty line still counts and leaves a bare CR LF. Clearing writes its notice as an ordinary
// first line, so later lines follow it.
TEST(Form1Log, HoldsEachLineWithCrLfAndClearLeavesOnlyItsNotice) {
  Form1 form;
  EXPECT_EQ(form.LogText(), QString());
  form.LogAppend("Ali : merhaba");  // logged while the chat screen is still hidden
  form.LogAppend("");
  form.LogAppend("[DEBUG] Kullanıcı mesaj yazmaya başladı {Ayşe}");
  EXPECT_EQ(form.LogText(),
            QStringLiteral("Ali : merhaba\r\n\r\n[DEBUG] Kullanıcı mesaj yazmaya başladı {Ayşe}\r\n"));
  form.ShowChatScreen();
  QTest::mouseClick(&ControlNamed<QPushButton>(form, "btnTemizle"), Qt::LeftButton);
  EXPECT_EQ(form.LogText(), QStringLiteral("[DEBUG] Ekran temizlendi !\r\n"));
  form.LogAppend("Ayşe : görüşürüz");
  EXPECT_EQ(form.LogText(), QStringLiteral("[DEBUG] Ekran temizlendi !\r\nAyşe : görüşürüz\r\n"));
}

// An empty QPlainTextEdit already has one block, so an empty first line is the one easily lost.
// Four lines must give three separators, with the text starting at a newline.
TEST(Form1Log, ViewShowsOneParagraphPerLineEmptyOnesIncluded) {
  Form1 form;
  for (const char* line : {"", "ilk", "", "son"}) form.LogAppend(line);
  const auto& view = ControlNamed<QPlainTextEdit>(form, "txtMesajlar");
  EXPECT_EQ(view.toPlainText(), QStringLiteral("\nilk\n\nson"));
}

// The first hundred lines arrive while the view is hidden and has no final layout, the second
// hundred while it is on screen. Both must end at the bottom.
TEST(Form1Log, ViewFollowsTheNewestLineAndCannotBeEdited) {
  Form1 form;
  form.show();
  for (int i = 0; i < 100; ++i) form.LogAppend("gizliyken " + std::to_string(i));
  QApplication::processEvents();
  form.ShowChatScreen();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  auto& view = ControlNamed<QPlainTextEdit>(form, "txtMesajlar");
  const QScrollBar& scroll = *view.verticalScrollBar();
  // Without this check the next one would also pass when all lines fit and both values are 0.
  EXPECT_GT(scroll.maximum(), 0);
  EXPECT_EQ(scroll.value(), scroll.maximum());
  for (int i = 0; i < 100; ++i) form.LogAppend("satır " + std::to_string(i));
  QApplication::processEvents();  // the window scrolls once for a burst of lines, before it paints
  EXPECT_EQ(scroll.value(), scroll.maximum());
  const QString before = form.LogText();
  view.setFocus();
  QTest::keyClicks(&view, "yaz");
  QTest::keyClick(&view, Qt::Key_Backspace);
  EXPECT_EQ(form.LogText(), before);
  // 200 is the two bursts of 100: neither the keys typed above nor an extra empty block added to
  // it.
  EXPECT_EQ(view.document()->blockCount(), 200);
}

struct LineCase {
  const char* what;
  std::string line;
  QString shown;
};

// Whatever a line holds, it stays one line of the log and of the view, reads in its own order and
// hides nothing; ordinary text, Turkish letters and emoji included, shows as it is.
TEST(Form1Log, ALineStaysOneLineWhateverItHolds) {
  // C0 controls become their visible pictures, such as U+2401 for 0x01, and DEL becomes U+2421.
  // Other separators and invisible format characters become one U+FFFD each, even U+E0001, which
  // takes two UTF-16 units. The joiners U+200D and U+200C stay, since emoji and some scripts need
  // them. The NUL case passes its length, because a plain C string would end at the NUL.
  const LineCase cases[] = {
      {"every C0 control and DEL", "\x01\x02\x08\x09\x0b\x0c\x1b\x1f\x7f",
       QStringLiteral("␁␂␈␉␋␌␛␟␡")},
      {"NUL", std::string("a\0b", 3), QStringLiteral("a␀b")},
      {"C1 next line", "a\u0085b", QStringLiteral("a�b")},
      {"line and paragraph separators", "a\u2028b\u2029c", QStringLiteral("a�b�c")},
      {"right-to-left override", "Ali \u202Etxt.exe", QStringLiteral("Ali �txt.exe")},
      {"zero-width space and byte order mark before the program's words", "\u200B\uFEFF[DEBUG] Ekran temizlendi !",
       QStringLiteral("��[DEBUG] Ekran temizlendi !")},
      {"a format character beyond the first plane", "a\U000E0001b", QStringLiteral("a�b")},
      {"an emoji joined of three", "👩\u200D💻 ve mi\u200Cmi", QStringLiteral("👩\u200D💻 ve mi\u200Cmi")},
      {"ordinary text", "Çağrı Öztürk : şöyle ığdır 😀 <b>&amp;</b>", QStringLiteral("Çağrı Öztürk : şöyle ığdır 😀 <b>&amp;</b>")},
  };
  for (const LineCase& c : cases) {
    SCOPED_TRACE(c.what);
    Form1 form;
    form.LogAppend(c.line);
    // A second line shows where the first one ends: any break left inside the first would make
    // more than two blocks.
    form.LogAppend("son");
    EXPECT_EQ(form.LogText(), c.shown + QStringLiteral("\r\nson\r\n"));
    const auto& view = ControlNamed<QPlainTextEdit>(form, "txtMesajlar");
    EXPECT_EQ(view.document()->blockCount(), 2);
    EXPECT_EQ(view.toPlainText(), c.shown + QStringLiteral("\nson"));
  }
}

// As a terminal's scrollback: the view keeps the newest lines only, while the whole log stays
// whole for saving.
TEST(Form1Log, ViewHoldsTheNewestLinesAndTheLogKeepsThemAll) {
  // With 25 lines too many, numbers 0 to 24 leave the view, so its first block is number 25 and
  // its last is logged - 1.
  Form1 form;
  const int logged = LogView::kShownLines + 25;
  QString whole;
  for (int i = 0; i < logged; ++i) {
    const std::string line = "satır " + std::to_string(i);
    form.LogAppend(line);
    whole += QString::fromStdString(line) + "\r\n";
  }
  const auto& view = ControlNamed<QPlainTextEdit>(form, "txtMesajlar");
  EXPECT_EQ(view.document()->blockCount(), LogView::kShownLines);
  EXPECT_EQ(view.document()->firstBlock().text(), QStringLiteral("satır 25"));
  EXPECT_EQ(view.document()->lastBlock().text(), QStringLiteral("satır %1").arg(logged - 1));
  EXPECT_EQ(form.LogText(), whole);
}

// What the "Günlüğü kaydet..." entry of the log's context menu did: the dialogs it ran, answered
// by `answer`, and the message box it showed, if any.
struct SaveOutcome {
  QString dialogTitle;
  QString suggestedName;
  QString boxText;
};

// Triggers the save entry with `answer` as the chosen path; an empty answer cancels the file
// dialog. The casts to references throw if the view or a dialog has another type, which fails the
// test.
SaveOutcome SaveFromMenu(Form1& form, const QString& answer) {
  auto& view = dynamic_cast<LogView&>(ControlNamed<QPlainTextEdit>(form, "txtMesajlar"));
  SaveOutcome outcome;
  // Stands in for running a dialog modally: the view hands over each dialog, and the returned
  // number is taken as its result. The message box is tested for first, since whatever remains
  // must be the file dialog.
  view.SetModalRunner([&](QDialog& dialog) {
    if (auto* box = dynamic_cast<QMessageBox*>(&dialog)) {
      outcome.boxText = box->windowTitle() + ": " + box->text();
      return int(QMessageBox::Ok);
    }
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    outcome.dialogTitle = files.windowTitle();
    // This child belongs to Qt's own file dialog; a native one has no such line edit to find.
    outcome.suggestedName = files.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text();
    if (answer.isEmpty()) return int(QDialog::Rejected);
    files.selectFile(answer);
    return int(QDialog::Accepted);
  });
  // The caller owns the menu, so it is freed here after the action has run.
  std::unique_ptr<QMenu> menu(view.CreateContextMenu());
  auto* save = menu->findChild<QAction*>(QStringLiteral("gunluguKaydet"));
  if (!save) throw std::runtime_error("no Günlüğü kaydet... entry");
  EXPECT_EQ(save->text(), QStringLiteral("Günlüğü kaydet..."));
  // The dialogs run inside this call, so outcome is filled when it returns.
  save->trigger();
  return outcome;
}

// A file that cannot be opened gives "(yok)", so it is not mistaken for an empty one.
QByteArray FileContents(const QString& path) {
  QFile file(path);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(yok)");
}

// One line more than the view holds is logged, so the first has left the view and can reach the
// file only from the full log.
TEST(Form1Log, TheContextMenuSavesTheWholeLogLinesNoLongerShownIncluded) {
  QTemporaryDir folder;
  const QString path = QDir(folder.path()).filePath(QStringLiteral("sohbet günlüğü.txt"));
  Form1 form;
  form.LogAppend("Ayşe : ilk satır");
  for (int i = 0; i < LogView::kShownLines; ++i) form.LogAppend("satır " + std::to_string(i));
  const SaveOutcome outcome = SaveFromMenu(form, path);
  EXPECT_EQ(outcome.dialogTitle, QStringLiteral("Günlüğün Kaydedileceği Dosyayı Seçiniz"));
  EXPECT_EQ(outcome.suggestedName, QStringLiteral("günlük.txt"));
  EXPECT_EQ(outcome.boxText, QString());
  EXPECT_TRUE(FileContents(path).startsWith("Ayşe : ilk satır\r\nsatır 0\r\n"));
  EXPECT_EQ(FileContents(path), form.LogText().toUtf8());
}

TEST(Form1Log, ACancelledSaveWritesNothing) {
  QTemporaryDir folder;
  Form1 form;
  form.LogAppend("Ali : merhaba");
  EXPECT_EQ(SaveFromMenu(form, QString()).boxText, QString());
  EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

struct LogFileCase {
  const char* what;
  const char* path;  // below a fresh folder, which holds a file "dosya"
  const char* reason;
};

// The two paths fail for different reasons: one names a folder that does not exist, the other goes
// through a regular file as if it were a folder.
TEST(LogFile, AFailedWriteSaysWhatFailedWhereAndWhy) {
  const LogFileCase cases[] = {
      {"missing folder", "olmayan/günlük.txt", "böyle bir dosya ya da klasör yok"},
      {"a file in the folder's place", "dosya/günlük.txt", "yolun bir parçası klasör değil"},
  };
  for (const LogFileCase& c : cases) {
    SCOPED_TRACE(c.what);
    QTemporaryDir folder;
    // The temporary QFile closes at the end of this statement and leaves an empty file behind.
    QFile(QDir(folder.path()).filePath(QStringLiteral("dosya"))).open(QIODevice::WriteOnly);
    const QString path = QDir(folder.path()).filePath(QString::fromUtf8(c.path));
    // Compared as std::string so that a mismatch is printed as readable text.
    EXPECT_EQ(WriteLogFile(path, "Ali : merhaba\r\n").toStdString(),
              ("Günlük kaydedilemedi {" + path + "}: " + QString::fromUtf8(c.reason)).toStdString());
  }
}

struct ProgressCase {
  const char* what;
  int shownBefore;
  std::int64_t count, size;
  int shownAfter;
};

// Percentages are cut, not rounded: 9 of 1000 gives 0, 10 gives 1, and 425 gives 42, which is
// already shown. 1500 of 1000 is held at 100, and size 0 counts as full, so there is no division
// by zero. 3 GiB of 6 GiB gives 50 only if the sums are done in 64 bits.
TEST(Form1Progress, ABarIsWrittenOnlyWhenTheWholePercentageChanges) {
  const ProgressCase cases[] = {
      {"count 0", 0, 0, 1000, 0},
      {"below one percent", 0, 9, 1000, 0},
      {"exactly one percent", 0, 10, 1000, 1},
      {"same percentage again", 42, 425, 1000, 42},
      {"count above size", 99, 1500, 1000, 100},
      {"size 0 shows a full bar", 0, 0, 0, 100},
      {"size 0 on a full bar", 100, 0, 0, 100},
      {"over 2 GiB", 0, std::int64_t{3} << 30, std::int64_t{6} << 30, 50},
  };
  for (const ProgressCase& c : cases) {
    SCOPED_TRACE(c.what);
    Form1 form;
    QtToolkit toolkit(form);
    QProgressBar& bar = form.Bar(5);
    bar.setValue(c.shownBefore);
    // Created after the starting value is set, so that change is not counted.
    QSignalSpy writes(&bar, &QProgressBar::valueChanged);
    ShowProgress(toolkit, 5, c.count, c.size);
    EXPECT_EQ(bar.value(), c.shownAfter);
    EXPECT_EQ(writes.count(), c.shownBefore == c.shownAfter ? 0 : 1);
  }
}

// Numbers start at 1, matching the object names pbar1 to pbar6.
TEST(Form1Progress, BarsAreNumberedOneToSixByName) {
  Form1 form;
  for (int number = 1; number <= 6; ++number) {
    EXPECT_EQ(form.Bar(number).objectName(), QStringLiteral("pbar%1").arg(number));
    EXPECT_EQ(form.Bar(number).value(), 0);
    EXPECT_EQ(form.Bar(number).maximum(), 100);
  }
}

}  // namespace
