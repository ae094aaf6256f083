// A window in the background tells news as a chat program does. The desktop's notification service
// is played by a fake one on a private session bus, which records every call it gets.
#include <gtest/gtest.h>
#include <signal.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusVirtualObject>
#include <QTest>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <string>

#include "tests/ui/window_pair.h"

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kCaption = QStringLiteral("Seri Port Üzerinden Yazı ve Dosya Aktarımı");
constexpr int kPatience = 5000;  // ms; a limit for a failing test, not a measurement

// A session bus of the test's own, set up before Qt first looks for one, so nothing reaches the
// desktop the tests may run on.
class PrivateBus final : public testing::Environment {
 public:
  void SetUp() override {
    FILE* daemon = popen("dbus-daemon --session --fork --print-address=1 --print-pid=1", "r");
    if (!daemon) throw std::runtime_error("dbus-daemon did not start");
    char address[512] = {};
    char pid[32] = {};
    const bool read = fgets(address, sizeof address, daemon) && fgets(pid, sizeof pid, daemon);
    pclose(daemon);
    if (!read) throw std::runtime_error("dbus-daemon gave no address");
    address_ = QString::fromLocal8Bit(address).trimmed();
    pid_ = std::atoi(pid);
    setenv("DBUS_SESSION_BUS_ADDRESS", address_.toLocal8Bit().constData(), 1);
    application_ = std::make_unique<QApplication>(argc_, argv_);
  }
  void TearDown() override {
    application_.reset();
    if (pid_ > 0) kill(pid_, SIGTERM);
  }
  static const QString& address() { return address_; }

 private:
  static inline QString address_;
  int pid_ = 0;
  int argc_ = 1;
  char name_[20] = "notification_test";
  char* argv_[2] = {name_, nullptr};
  std::unique_ptr<QApplication> application_;
};

[[maybe_unused]] testing::Environment* const kBus = testing::AddGlobalTestEnvironment(new PrivateBus);

// The notification service: answers Notify with a new number, as a desktop's does.
class FakeNotifications final : public QDBusVirtualObject {
 public:
  FakeNotifications() : bus_(QDBusConnection::connectToBus(PrivateBus::address(), QStringLiteral("fake-service"))) {
    Serve();
  }
  ~FakeNotifications() override {
    Withdraw();
    QDBusConnection::disconnectFromBus(QStringLiteral("fake-service"));
  }
  void Serve() {
    bus_.registerVirtualObject(QStringLiteral("/org/freedesktop/Notifications"), this);
    bus_.registerService(kService);
  }
  void Withdraw() {
    bus_.unregisterService(kService);
    bus_.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
  }
  // The user clicks notification `id` on screen.
  void Click(uint id) {
    QDBusMessage clicked = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/Notifications"), kService,
                                                      QStringLiteral("ActionInvoked"));
    clicked << id << QStringLiteral("default");
    bus_.send(clicked);
  }
  QString introspect(const QString&) const override { return {}; }
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.member() != QStringLiteral("Notify")) return false;
    calls.push_back(message.arguments());
    connection.send(message.createReply(QVariant::fromValue(static_cast<uint>(100 + calls.size()))));
    return true;
  }

  QList<QVariantList> calls;

 private:
  QDBusConnection bus_;
};

// Warnings Qt would print: "quietly" means none.
QStringList gWarnings;
void RecordWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
  if (type != QtDebugMsg && type != QtInfoMsg) gWarnings.push_back(text);
}

class BackgroundWindow : public testing::Test {
 protected:
  BackgroundWindow() {
    pair.Load();
    pair.EnterNicknames(QStringLiteral("Ayşe"), QStringLiteral("Bora"));
    for (WindowEnd* end : {&pair.a, &pair.b}) end->form.show();
    Activate(pair.b.form);  // a is in the background
  }
  static void Activate(Form1& form) {
    form.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  }
  // b writes; a logs the message.
  void FromB(const QString& message) {
    pair.b.TypeLine("txtMesaj", message);
    pair.Turns(300);
  }
  // Long enough for a call to reach the service and its answer to come back.
  bool CallsReach(qsizetype count) {
    const bool reached = QTest::qWaitFor([&] { return service.calls.size() >= count; }, kPatience);
    QTest::qWait(50);
    return reached;
  }

  FakeNotifications service;
  WindowPair pair;
};

TEST_F(BackgroundWindow, NewsCountsInTheTitleAndRaisesANotificationEachReplacingTheLast) {
  FromB(QStringLiteral("Dosya <hazır> mı?"));
  EXPECT_EQ(pair.a.form.windowTitle(), "(1) " + kCaption);
  ASSERT_TRUE(CallsReach(1));
  const QVariantList first = service.calls[0];
  ASSERT_EQ(first.size(), 8);
  EXPECT_EQ(first[0].toString(), QStringLiteral("SeriAktar"));
  EXPECT_EQ(first[1].toUInt(), 0u);
  EXPECT_EQ(first[2].toString(), QStringLiteral("seriaktar"));
  EXPECT_EQ(first[3].toString(), QStringLiteral("Bora"));
  EXPECT_EQ(first[4].toString(), QStringLiteral("Dosya &lt;hazır&gt; mı?"));
  EXPECT_EQ(first[5].toStringList(), (QStringList{QStringLiteral("default"), QStringLiteral("Göster")}));
  const QVariantMap hints = qdbus_cast<QVariantMap>(first[6]);
  EXPECT_EQ(hints.value(QStringLiteral("category")).toString(), QStringLiteral("im.received"));
  EXPECT_EQ(hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("org.seriaktar.seriaktar"));
  EXPECT_EQ(first[7].toInt(), -1);

  FromB(QStringLiteral("Bekliyorum"));
  EXPECT_EQ(pair.a.form.windowTitle(), "(2) " + kCaption);
  ASSERT_TRUE(CallsReach(2));
  EXPECT_EQ(service.calls[1][1].toUInt(), 101u);  // in the place of the first
  EXPECT_EQ(service.calls[1][4].toString(), QStringLiteral("Bekliyorum"));

  Activate(pair.a.form);
  EXPECT_EQ(pair.a.form.windowTitle(), kCaption);
  FromB(QStringLiteral("Şimdi bakıyor musun?"));  // seen as it comes: no news
  EXPECT_EQ(pair.a.form.windowTitle(), kCaption);
  QTest::qWait(200);
  EXPECT_EQ(service.calls.size(), 2);
  EXPECT_EQ(pair.b.form.windowTitle(), kCaption);  // b was in front all along
}

// A click on a notification brings its own window to the front, not the other one's.
TEST_F(BackgroundWindow, AClickOnTheNotificationBringsTheWindowToTheFront) {
  FromB(QStringLiteral("Burada mısın?"));
  ASSERT_TRUE(CallsReach(1));
  service.Click(999);  // some other program's
  QTest::qWait(200);
  EXPECT_FALSE(pair.a.form.isActiveWindow());
  service.Click(101);
  EXPECT_TRUE(QTest::qWaitForWindowActive(&pair.a.form));
  EXPECT_EQ(pair.a.form.windowTitle(), kCaption);
}

TEST_F(BackgroundWindow, WithNotificationsTurnedOffOrNoServiceOnlyTheTitleTells) {
  pair.a.form.SetDesktopNotifications(false);
  FromB(QStringLiteral("bir"));
  pair.a.form.SetDesktopNotifications(true);
  service.Withdraw();
  gWarnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(RecordWarning);
  FromB(QStringLiteral("iki"));
  QTest::qWait(300);
  qInstallMessageHandler(previous);
  EXPECT_EQ(pair.a.form.windowTitle(), "(2) " + kCaption);
  EXPECT_TRUE(service.calls.isEmpty());
  EXPECT_TRUE(gWarnings.isEmpty()) << gWarnings.join(QStringLiteral("\n")).toStdString();
}

}  // namespace
