// Two whole programs in one process, each with its window, joined by a virtual cable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QStatusBar>
#include <QEventLoop>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>

#include "app/link_driver.h"
#include "files/posix_file_access.h"
#include "serial/virtual_cable.h"
#include "session/session.h"
#include "tests/support/temp_folders.h"
#include "tests/ui/file_drop.h"
#include "tests/ui/form_probe.h"
#include "ui/form1.h"
#include "ui/qt_timers.h"
#include "ui/qt_toolkit.h"

namespace {

constexpr int kPatience = 10'000;  // ms; a limit for a failing test, not a measurement

// Runs the event loop, as the program does, until `done` holds (QTest::qWaitFor sleeps between its
// rounds, which would slow the exchange to a crawl).
bool RunUntil(const std::function<bool()>& done, int patience = kPatience) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(patience, &loop, &QEventLoop::quit);
  check.start(1);
  loop.exec();
  return done();
}

// One program: what main builds, with a toolkit that answers boxes itself and records the end.
class Program {
 public:
  Program(const std::filesystem::path& cables, const std::filesystem::path& folder, const SessionOptions& options = {})
      : cable_({.name = "iki-pencere", .directory = cables.string()}),
        toolkit_(form_, [this](QDialog& box) { return Answer(box); }, [this] { ended_ = true; }),
        files_((std::filesystem::create_directories(folder), folder.string())),
        session_(cable_, form_, toolkit_, files_, timers_, options),
        driver_(cable_) {
    form_.SetHandlers(&session_);
    cable_.SetEvents(&session_);
  }

  void Start() {
    EXPECT_TRUE(form_.Load());
    form_.show();
  }
  // What main does when the window is closed.
  void CloseWindow() {
    form_.close();
    session_.Shutdown();
    cable_.Close();
  }

  void EnterNickname(const QString& nick) {
    auto& box = ControlNamed<QLineEdit>(form_, "txtRumuz");
    box.setText(nick);
    QTest::keyClick(&box, Qt::Key_Return);
  }
  void Drop(const std::filesystem::path& file) { DropUrls(form_, {QUrl::fromLocalFile(QString::fromStdString(file.string()))}); }
  // Every rate the window shows, in the status bar and the bars' tooltips, in bytes per second.
  std::vector<double> RatesShown() const {
    QStringList texts{ControlNamed<QStatusBar>(form_, "StatusBar1").currentMessage()};
    for (int bar = 1; bar <= 6; ++bar) {
      if (form_.Bar(bar).isVisibleTo(&form_)) texts.push_back(form_.Bar(bar).toolTip());
    }
    std::vector<double> rates;
    static const QRegularExpression rate(QStringLiteral("([\\d.]+) bayt/sn"));
    for (const QString& text : texts) {
      for (const QRegularExpressionMatch& found : rate.globalMatch(text)) {
        rates.push_back(found.captured(1).remove(u'.').toDouble());
      }
    }
    return rates;
  }
  bool Receiving() const { return form_.Bar(4).isVisibleTo(&form_); }
  QString Log() const { return form_.LogText(); }
  bool OnWaitingScreen() const { return ControlNamed(form_, "lblGiris").isVisibleTo(&form_); }
  bool OnNicknamePrompt() const { return ControlNamed(form_, "txtRumuz").isVisibleTo(&form_); }
  std::uint64_t turns() const { return session_.turns(); }
  bool ended() const { return ended_; }
  const std::vector<std::string>& boxes() const { return boxes_; }

 private:
  int Answer(QDialog& box) {
    if (auto* message = qobject_cast<QMessageBox*>(&box)) boxes_.push_back(message->text().toStdString());
    return QDialog::Accepted;
  }

  VirtualCable cable_;
  Form1 form_;
  QtToolkit toolkit_;
  PosixFileAccess files_;
  QtTimers timers_;
  Session session_;
  LinkDriver driver_;
  bool ended_ = false;
  std::vector<std::string> boxes_;
};

class TwoWindowsTest : public ::testing::Test {
 protected:
  TwoWindowsTest() : root_(std::filesystem::temp_directory_path() / ("seriaktar-two-" + std::to_string(getpid()))) {}
  ~TwoWindowsTest() override {
    first_.reset();
    second_.reset();
    std::filesystem::remove_all(root_);
  }

  std::filesystem::path root_;
  std::unique_ptr<Program> first_ = std::make_unique<Program>(root_ / "cables", root_ / "sol");
  std::unique_ptr<Program> second_ = std::make_unique<Program>(root_ / "cables", root_ / "sag");
};

TEST_F(TwoWindowsTest, WaitPromptExchangeAndEndAsTwoProgramsOnACable) {
  first_->Start();
  QTest::qWait(50);
  EXPECT_TRUE(first_->OnWaitingScreen());
  EXPECT_FALSE(first_->OnNicknamePrompt());
  EXPECT_EQ(first_->turns(), 0u);

  second_->Start();
  EXPECT_TRUE(second_->OnNicknamePrompt());  // the first end was there already
  ASSERT_TRUE(RunUntil([&] { return first_->OnNicknamePrompt(); }));
  EXPECT_FALSE(first_->OnWaitingScreen());

  // Nobody has typed anything, yet the token goes round.
  ASSERT_TRUE(RunUntil([&] { return first_->turns() > 100 && second_->turns() > 100; }));

  second_->CloseWindow();
  ASSERT_TRUE(RunUntil([&] { return first_->ended(); }));
  EXPECT_EQ(first_->boxes(), std::vector<std::string>{"Karşıdaki uygulama sonlandı. Programı sonlandırıyorum... !"});
  EXPECT_TRUE(second_->boxes().empty());
}

// Two programs in the fast mode on a 57600-baud cable, which carries 5,760 characters a second: what
// the windows show of the rate, read ten times a second, stays below (so the cap at the line's rate
// never had to hold it back), and comes close once the file has filled the line for a few seconds.
TEST(TwoWindowsRate, TheRatesShownStayWithinWhatTheLineCarries) {
  const std::filesystem::path root = std::filesystem::temp_directory_path() / ("seriaktar-rate-" + std::to_string(getpid()));
  constexpr SessionOptions kFast{.fastMode = true};
  Program sender(root / "cables", root / "sol", kFast);
  Program receiver(root / "cables", root / "sag", kFast);
  sender.Start();
  receiver.Start();
  ASSERT_TRUE(RunUntil([&] { return sender.OnNicknamePrompt() && receiver.OnNicknamePrompt(); }));
  sender.EnterNickname(QStringLiteral("sol"));
  receiver.EnterNickname(QStringLiteral("sag"));
  const std::filesystem::path file = root / "gonderilen.bin";
  // Bytes that do not shrink, so that the file fills the line as it crosses.
  std::ofstream(file, std::ios::binary) << RandomBytes(40'000, 7);
  sender.Drop(file);
  double highest = 0;
  double lowestLater = 5760;
  QElapsedTimer clock;
  clock.start();
  QTimer sample;
  QObject::connect(&sample, &QTimer::timeout, [&] {
    for (const Program* end : {&sender, &receiver}) {
      for (const double rate : end->RatesShown()) {
        highest = std::max(highest, rate);
        if (clock.elapsed() > 4000 && end->Receiving()) lowestLater = std::min(lowestLater, rate);
      }
    }
  });
  sample.start(100);
  const bool saved = RunUntil(
      [&] { return receiver.Log().contains(QStringLiteral("gonderilen.bin isimli dosya başarıyla kaydedildi.")); }, 30'000);
  sample.stop();
  EXPECT_TRUE(saved);
  EXPECT_GT(highest, 0);
  EXPECT_LT(highest, 5760);
  EXPECT_GT(lowestLater, 5000);
  std::filesystem::remove_all(root);
}

}  // namespace
