// File transfer as two users at two windows see it: Browse clicked, the dialog answered, the bars
// and log lines of both windows, the files received.
#include <gtest/gtest.h>

#include <QDesktopServices>
#include <QFileDialog>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTextBlock>
#include <QTextDocument>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <deque>
#include <functional>

#include "files/posix_file_access.h"
#include "session/session.h"
#include "tests/support/loopback_link.h"
#include "tests/support/temp_folders.h"
#include "tests/support/transfer_busy.h"
#include "tests/ui/file_drop.h"
#include "tests/ui/form_probe.h"
#include "ui/form1.h"
#include "ui/qt_toolkit.h"

namespace {

// One program end whose dialogs a test answers: the open-file dialog selects the next queued path
// (none left: cancelled), a message box is read and closed with OK.
struct AnsweredWindow {
  AnsweredWindow(LoopbackEnd& l, const std::filesystem::path& workingDirectory, const SessionOptions& options = {})
      : link(l), files(workingDirectory.string()), session(link, form, toolkit, files, link.timers(), options) {
    link.SetEvents(&session);
    form.SetHandlers(&session);
  }
  int Answer(QDialog& dialog) {
    if (auto* chooser = dynamic_cast<QFileDialog*>(&dialog)) {
      if (paths.empty()) return QDialog::Rejected;
      chooser->selectFile(QString::fromStdString(paths.front()));
      paths.pop_front();
      return QDialog::Accepted;
    }
    messages.push_back(dynamic_cast<QMessageBox&>(dialog).text());
    return QMessageBox::Ok;
  }
  void ClickBrowse(const std::string& path) {
    paths.push_back(path);
    QTest::mouseClick(&ControlNamed<QPushButton>(form, "btnGozat"), Qt::LeftButton);
  }
  bool BarShown(int bar) const { return form.Bar(bar).isVisibleTo(&form); }

  LoopbackEnd& link;
  std::deque<std::string> paths;
  QStringList messages;
  Form1 form;
  QtToolkit toolkit{form, [this](QDialog& dialog) { return Answer(dialog); }};
  PosixFileAccess files;
  Session session;
};

class TransferWindows : public testing::Test {
 protected:
  explicit TransferWindows(const SessionOptions& options = {}) : a(cable.a(), folders.a(), options), b(cable.b(), folders.b(), options) {
    EXPECT_TRUE(a.form.Load());
    EXPECT_TRUE(b.form.Load());
    cable.PumpAll(8);
    for (AnsweredWindow* end : {&a, &b}) {
      end->form.show();
      end->form.ShowChatScreen();
    }
  }
  // Turns until neither end has a slot busy or an announcement to send.
  void RunUntilQuiet() {
    for (int round = 0; round < 100'000 && Busy(); ++round) cable.PumpAll(100);
    ASSERT_FALSE(Busy());
  }
  bool Busy() const { return TransferBusy(a.session) || TransferBusy(b.session); }

  TempFolders folders;
  LoopbackCable cable;
  AnsweredWindow a;
  AnsweredWindow b;
};

TEST_F(TransferWindows, ClickedFileArrivesWithBarsShownWhileItMoves) {
  const std::string bytes = RandomBytes(30'000, 1);
  const std::string path = folders.Put("çizim.png", bytes);
  a.ClickBrowse(path);
  cable.PumpAll(200);
  EXPECT_TRUE(a.BarShown(1) && b.BarShown(4));
  EXPECT_FALSE(a.BarShown(2) || a.BarShown(4) || b.BarShown(1));
  RunUntilQuiet();
  EXPECT_FALSE(a.BarShown(1) || b.BarShown(4));
  EXPECT_EQ(b.form.Bar(4).value(), 100);
  EXPECT_TRUE(Content(folders.b() / "çizim.png") == bytes);
  const QString sent = QString::fromStdString(path);
  EXPECT_EQ(a.form.LogText(),
            "[DEBUG][SLOT1][DOSYA YOLLAMA] " + sent + " isimli dosyanın yollanması başladı.\r\n" +
                "[DEBUG][SLOT1][DOSYA YOLLAMA TAMAM] " + sent + " isimli dosya başarıyla yollandı.\r\n");
  EXPECT_EQ(
      b.form.LogText(),
      QStringLiteral("[DEBUG][SLOT1][DOSYA KABUL] çizim.png isimli dosyanın alımı başladı.\r\n"
                     "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] çizim.png isimli dosya başarıyla kaydedildi.\r\n"));
}

TEST_F(TransferWindows, ThreeFilesEachWayFillAllSixBarsWhileTheUsersChat) {
  std::string contents[2][3];
  for (int n = 0; n < 3; ++n) {
    for (int end = 0; end < 2; ++end) {
      contents[end][n] = RandomBytes(9000 + 3000 * n, 10 * end + n);
      AnsweredWindow& sender = end == 0 ? a : b;
      sender.ClickBrowse(folders.Put(
          std::string(end == 0 ? "a" : "b") + "-rapor-" + std::to_string(n + 1) + ".txt", contents[end][n]));
    }
    cable.PumpAll(200);  // the announcement goes out before the next click
  }
  cable.PumpAll(6000);
  for (int bar = 1; bar <= 6; ++bar) EXPECT_TRUE(a.BarShown(bar) && b.BarShown(bar)) << bar;
  QTest::keyClicks(&ControlNamed<QLineEdit>(a.form, "txtMesaj"), QStringLiteral("yarisi geldi mi?"));
  QTest::keyClick(&ControlNamed<QLineEdit>(a.form, "txtMesaj"), Qt::Key_Return);
  RunUntilQuiet();
  for (int n = 0; n < 3; ++n) {
    const std::string name = "-rapor-" + std::to_string(n + 1) + ".txt";
    EXPECT_TRUE(Content(folders.b() / ("a" + name)) == contents[0][n]) << n;
    EXPECT_TRUE(Content(folders.a() / ("b" + name)) == contents[1][n]) << n;
  }
  for (int bar = 1; bar <= 6; ++bar) EXPECT_FALSE(a.BarShown(bar) || b.BarShown(bar)) << bar;
  EXPECT_TRUE(b.form.LogText().contains(QStringLiteral(" : yarisi geldi mi?\r\n")));
}

TEST_F(TransferWindows, AFileDroppedOnTheWindowIsSentWithoutADialog) {
  const std::string bytes = RandomBytes(5000, 7);
  const std::string path = folders.Put("bırakılan.bin", bytes);
  ASSERT_TRUE(DropUrls(a.form, FileUrls({path})));
  RunUntilQuiet();
  EXPECT_TRUE(Content(folders.b() / "bırakılan.bin") == bytes);
  EXPECT_TRUE(a.form.LogText().startsWith("[DEBUG][SLOT1][DOSYA YOLLAMA] " + QString::fromStdString(path) +
                                          " isimli dosyanın yollanması başladı.\r\n"));
  EXPECT_TRUE(a.messages.isEmpty());
}

TEST_F(TransferWindows, AMissingFileIsToldInABoxAndACancelledDialogStartsNothing) {
  a.ClickBrowse((folders.send() / "yok.txt").string());
  cable.PumpAll(20);
  EXPECT_EQ(a.messages, QStringList{QStringLiteral("Belirtilen dosya yok! Lütfen tekrar deneyin!")});
  QTest::mouseClick(&ControlNamed<QPushButton>(a.form, "btnGozat"), Qt::LeftButton);  // cancelled
  cable.PumpAll(20);
  EXPECT_EQ(a.messages.size(), 1);
  EXPECT_EQ(a.form.LogText(), QString());
  EXPECT_TRUE(std::filesystem::is_empty(folders.b()));
}

// Types `text` and Enter key by key into whatever has the keyboard focus at each key, as a user does
// who does not look where the focus is: a space on the Browse button would open the dialog again.
void TypeWhereTheFocusIs(const QString& text) {
  for (const QChar character : text) {
    const Qt::Key key = character == u' ' ? Qt::Key_Space : Qt::Key(character.toUpper().unicode());
    QTest::keyClick(QApplication::focusWidget(), key, Qt::NoModifier);
  }
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
}

// After the dialog, chosen or cancelled, and after a drop, the words typed next are a message that
// reaches the peer whole.
TEST_F(TransferWindows, TheFocusIsBackInTheMessageBoxAfterTheDialogAndAfterADrop) {
  struct Case {
    const char* what;
    std::function<void()> send;
  };
  const std::string path = folders.Put("ek.txt", RandomBytes(30, 5));
  auto& browse = ControlNamed<QPushButton>(a.form, "btnGozat");
  auto click = [&] {
    browse.setFocus();  // where a click with the mouse leaves it
    QTest::mouseClick(&browse, Qt::LeftButton);
  };
  const Case cases[] = {
      {"chosen", [&] { a.paths.push_back(path); click(); }},
      {"cancelled", click},
      {"dropped", [&] { ASSERT_TRUE(DropUrls(a.form, FileUrls({path}))); }},
  };
  a.form.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&a.form));
  for (const Case& c : cases) {
    c.send();
    RunUntilQuiet();
    const QString message = QStringLiteral("simdi yazilan bir mesaj ") + QLatin1String(c.what);
    TypeWhereTheFocusIs(message);
    cable.PumpAll(200);
    EXPECT_TRUE(b.form.LogText().endsWith(" : " + message.toLower() + "\r\n")) << c.what << "\n"
                                                                               << b.form.LogText().toStdString();
  }
  EXPECT_TRUE(a.messages.isEmpty());
}

// Takes the place of the desktop's file manager for file: links.
class OpenedUrls final : public QObject {
  Q_OBJECT

 public:
  OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "Open"); }
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  Q_INVOKABLE void Open(const QUrl& url) { urls.push_back(url); }
  QList<QUrl> urls;
};

// Where the text `shown` stands in the log as the user sees it.
QPoint PlaceInLog(QPlainTextEdit& log, const QString& shown) {
  const QTextCursor found = log.document()->find(shown);
  QTextCursor middle(log.document());
  middle.setPosition((found.selectionStart() + found.selectionEnd()) / 2);
  return log.cursorRect(middle).center();
}

// Each bar tells of its file while it moves; after the receiver's closing line, a click on "Klasörü
// aç" opens its working folder, while the log's text stays exactly its lines.
TEST_F(TransferWindows, BarsTellOfTheirFilesAndAReceivedFilesFolderIsAClickAway) {
  a.ClickBrowse(folders.Put("çizim.png", RandomBytes(30'000, 1)));
  b.form.SetWorkingFolder(QString::fromStdString(folders.b().string()));
  cable.PumpAll(3000);
  const QRegularExpression details(QStringLiteral("^çizim\\.png\n%\\d+ · [\\d.]+ / 30\\.000 bayt\n[\\d.]+ bayt/sn · .+$"));
  EXPECT_TRUE(details.match(a.form.Bar(1).toolTip()).hasMatch()) << a.form.Bar(1).toolTip().toStdString();
  EXPECT_TRUE(details.match(b.form.Bar(4).toolTip()).hasMatch()) << b.form.Bar(4).toolTip().toStdString();
  RunUntilQuiet();
  const QString saved = QStringLiteral("[DEBUG][SLOT1][DOSYA ALIMI TAMAM] çizim.png isimli dosya başarıyla kaydedildi.");
  EXPECT_TRUE(b.form.LogText().endsWith(saved + "\r\n"));
  auto& log = ControlNamed<QPlainTextEdit>(b.form, "txtMesajlar");
  EXPECT_EQ(log.document()->lastBlock().text(), saved + QStringLiteral("  Klasörü aç"));
  OpenedUrls opened;
  QTest::mouseClick(log.viewport(), Qt::LeftButton, Qt::NoModifier, PlaceInLog(log, saved));
  EXPECT_TRUE(opened.urls.isEmpty());  // the line itself is no link
  QTest::mouseClick(log.viewport(), Qt::LeftButton, Qt::NoModifier, PlaceInLog(log, QStringLiteral("Klasörü aç")));
  EXPECT_EQ(opened.urls, QList<QUrl>{QUrl::fromLocalFile(QString::fromStdString(folders.b().string()))});
  b.form.LogAppend("sonraki satır");
  EXPECT_EQ(log.document()->lastBlock().text(), QStringLiteral("sonraki satır"));
  EXPECT_FALSE(log.document()->lastBlock().begin().fragment().charFormat().isAnchor());
}

class FastModeWindows : public TransferWindows {
 protected:
  FastModeWindows() : TransferWindows(SessionOptions{.fastMode = true}) {}
  static QString Status(const AnsweredWindow& end) {
    return ControlNamed<QStatusBar>(end.form, "StatusBar1").currentMessage();
  }
};

// Two windows of this program switch to the fast mode: one line in each log, the mode and, while
// files move, the rates in the status bar; chat with letters outside Windows-1254, and files both
// ways, each with its bar, checked whole.
TEST_F(FastModeWindows, ChatAndFilesCrossWithTheModeShown) {
  const QString switched = QStringLiteral("[DEBUG] Karşı taraf da SeriAktar: hızlı moda geçildi\r\n");
  EXPECT_EQ(a.form.LogText(), switched);
  EXPECT_EQ(b.form.LogText(), switched);
  EXPECT_EQ(Status(a), QStringLiteral("Hızlı mod"));
  const std::string toB = RandomBytes(40'000, 3);
  const std::string toA = RandomBytes(25'000, 4);
  a.ClickBrowse(folders.Put("ölçüm.bin", toB));
  b.ClickBrowse(folders.Put("yanıt.bin", toA));
  cable.PumpAll(20);
  EXPECT_TRUE(a.BarShown(1) && a.BarShown(4) && b.BarShown(1) && b.BarShown(4));
  EXPECT_TRUE(Status(a).startsWith(QStringLiteral("Hızlı mod · giden "))) << Status(a).toStdString();
  TypeInto(ControlNamed<QLineEdit>(a.form, "txtMesaj"), QStringLiteral("Ağır mı? ✓"));
  QTest::keyClick(&ControlNamed<QLineEdit>(a.form, "txtMesaj"), Qt::Key_Return);
  RunUntilQuiet();
  EXPECT_TRUE(Content(folders.b() / "ölçüm.bin") == toB);
  EXPECT_TRUE(Content(folders.a() / "yanıt.bin") == toA);
  EXPECT_TRUE(b.form.LogText().contains(QStringLiteral(" : Ağır mı? ✓\r\n")));
  EXPECT_TRUE(b.form.LogText().contains(QStringLiteral("[DEBUG][SLOT1][DOSYA ALIMI TAMAM] ölçüm.bin isimli dosya başarıyla kaydedildi.")));
  EXPECT_TRUE(a.form.LogText().contains(QStringLiteral("[DEBUG][SLOT1][DOSYA ALIMI TAMAM] yanıt.bin isimli dosya başarıyla kaydedildi.")));
}

}  // namespace

#include "transfer_windows_test.moc"
