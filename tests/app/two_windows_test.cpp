// Two whole programs in one process, each with its window, joined by a virtual cable.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QDialog>
#include <QEventLoop>
#include <QMessageBox>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <memory>

#include "app/link_driver.h"
#include "files/posix_file_access.h"
#include "serial/virtual_cable.h"
#include "session/session.h"
#include "tests/ui/form_probe.h"
#include "ui/form1.h"
#include "ui/qt_timers.h"
#include "ui/qt_toolkit.h"

namespace {

constexpr int kPatience = 10'000;  // ms; a limit for a failing test, not a measurement

// Runs the event loop, as the program does, until `done` holds (QTest::qWaitFor sleeps between its
// rounds, which would slow the exchange to a crawl).
bool RunUntil(const std::function<bool()>& done) {
  QEventLoop loop;
  QTimer check;
  QObject::connect(&check, &QTimer::timeout, &loop, [&] {
    if (done()) loop.quit();
  });
  QTimer::singleShot(kPatience, &loop, &QEventLoop::quit);
  check.start(1);
  loop.exec();
  return done();
}

// One program: what main builds, with a toolkit that answers boxes itself and records the end.
class Program {
 public:
  Program(const std::filesystem::path& cables, const std::filesystem::path& folder)
      : cable_({.name = "iki-pencere", .directory = cables.string()}),
        toolkit_(form_, [this](QDialog& box) { return Answer(box); }, [this] { ended_ = true; }),
        files_((std::filesystem::create_directories(folder), folder.string())),
        session_(cable_, form_, toolkit_, files_, timers_),
        driver_(cable_) {
    form_.SetHandlers(&session_);
    cable_.SetEvents(&session_);
  }

  void Start() {
    form_.Load();
    form_.show();
  }
  // What main does when the window is closed.
  void CloseWindow() {
    form_.close();
    session_.Shutdown();
    cable_.Close();
  }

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

}  // namespace
