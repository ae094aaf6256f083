#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QStatusBar>
#include <QTest>

#include "tests/ui/form_probe.h"
#include "ui/form1.h"
#include "ui/form_handlers.h"
#include "ui/twips.h"

namespace {

using Names = std::set<std::string>;

const Names kWaiting = {"lblGiris", "StatusBar1"};
const Names kPrompt = {"lblRumuz", "txtRumuz", "StatusBar1"};
const Names kChat = {"txtMesajlar", "lblMesaj",  "txtMesaj", "btnGozat", "btnTemizle",
                     "lblupload",   "lblSlot1",  "lblSlot2", "lblSlot3", "lblDownload",
                     "lblSlot4",    "lblSlot5",  "lblSlot6", "StatusBar1"};

Names Union(const Names& a, const Names& b) {
  Names all = a;
  all.insert(b.begin(), b.end());
  return all;
}

TEST(Form1Screens, EachSwitchShowsItsScreen) {
  Form1 form;
  form.Load();
  EXPECT_EQ(VisibleControls(form), kWaiting);
  form.ShowNicknamePrompt();
  EXPECT_EQ(VisibleControls(form), kPrompt);
  form.ShowNicknamePrompt();  // CTS high again while the prompt is up: nothing changes
  EXPECT_EQ(VisibleControls(form), kPrompt);
  form.ShowChatScreen();
  EXPECT_EQ(VisibleControls(form), kChat);
}

TEST(Form1Screens, CtsHighOnTheChatScreenBringsThePromptUpOverIt) {
  Form1 form;
  form.ShowNicknamePrompt();
  form.ShowChatScreen();
  form.ShowNicknamePrompt();
  EXPECT_EQ(VisibleControls(form), Union(kChat, kPrompt));
  // Where the prompt's label lies over the message box and a bar, the prompt is on top.
  EXPECT_EQ(form.childAt(TwipsToPixels(2000), TwipsToPixels(5200)), &ControlNamed(form, "lblRumuz"));
  EXPECT_EQ(form.childAt(TwipsToPixels(3000), TwipsToPixels(6700)), &ControlNamed(form, "txtRumuz"));
  form.ShowChatScreen();
  EXPECT_EQ(VisibleControls(form), kChat);
}

TEST(Form1Screens, ScreenSwitchesLeaveTheBarsOfBusySlotsAlone) {
  Form1 form;
  form.Bar(4).show();  // a download started by the peer before this side chose a nickname
  form.ShowNicknamePrompt();
  EXPECT_EQ(VisibleControls(form), Union(kPrompt, {"pbar4"}));
  form.ShowChatScreen();
  EXPECT_EQ(VisibleControls(form), Union(kChat, {"pbar4"}));
}

TEST(Form1Screens, LoadSetsTheCaptionsThenStartsTheProgram) {
  struct CaptionsAtLoad final : FormHandlers {
    explicit CaptionsAtLoad(const Form1& f) : form(f) {}
    void OnLoad() override {
      giris = ControlNamed<QLabel>(form, "lblGiris").text();
      rumuz = ControlNamed<QLabel>(form, "lblRumuz").text();
    }
    void OnNickKeyDown(int) override {}
    void OnMessageKeyDown(int) override {}
    void OnBrowseClicked() override {}
    void OnFilesDropped(const std::vector<std::string>&) override {}
    const Form1& form;
    QString giris, rumuz;
  };
  Form1 form;
  CaptionsAtLoad handlers(form);
  form.SetHandlers(&handlers);
  form.Load();
  EXPECT_EQ(handlers.giris, QStringLiteral("\r\n\r\n\r\n\r\n\r\nBağlantının kurulması bekleniyor ..."));
  EXPECT_EQ(handlers.rumuz, QStringLiteral("\r\nBaşlamadan Önce Bir Rumuz Seçiniz :"));
}

TEST(Form1Screens, WindowHasItsCaptionAFixedClientAreaAndTheStatusBarAtTheBottom) {
  Form1 form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Seri Port Üzerinden Yazı ve Dosya Aktarımı"));
  const QSize client(TwipsToPixels(9060), TwipsToPixels(9390));
  EXPECT_EQ(form.minimumSize(), client);
  EXPECT_EQ(form.maximumSize(), client);
  const QRect bar = ControlNamed<QStatusBar>(form, "StatusBar1").geometry();
  EXPECT_EQ(bar.bottom(), client.height() - 1);
  EXPECT_EQ(bar.width(), client.width());
  // The waiting label covers all of the client area above the status bar.
  const QRect waiting = ControlNamed(form, "lblGiris").geometry();
  EXPECT_EQ(waiting.topLeft(), QPoint(0, 0));
  EXPECT_EQ(waiting.bottom() + 1, bar.top());
  EXPECT_GE(waiting.right(), bar.right());
}

TEST(Form1Screens, CentredWhenFirstShown) {
  Form1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QPoint screenCentre = form.screen()->availableGeometry().center();
  const QPoint offset = form.frameGeometry().center() - screenCentre;
  EXPECT_LE(offset.manhattanLength(), 1);
}

TEST(Form1Screens, TabMovesThroughTheVisibleControlsInTheirOrder) {
  Form1 form;
  form.ShowNicknamePrompt();
  form.ShowChatScreen();
  form.ShowNicknamePrompt();  // every control that takes the focus is up
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ControlNamed(form, "txtMesaj").setFocus();
  std::vector<std::string> order;
  for (int step = 0; step < 5; ++step) {
    order.push_back(QApplication::focusWidget()->objectName().toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  }
  EXPECT_EQ(order, (std::vector<std::string>{"txtMesaj", "btnGozat", "txtMesajlar", "txtRumuz", "btnTemizle"}));
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("txtMesaj"));
}

TEST(Form1Screens, WhatIsTypedAfterTheNicknameGoesToTheMessageBox) {
  Form1 form;
  form.ShowNicknamePrompt();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ControlNamed(form, "txtRumuz").setFocus();
  form.ShowChatScreen();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_M);
  EXPECT_EQ(form.MessageBoxText(), "m");
  EXPECT_EQ(form.NickBoxText(), "");
}

TEST(Form1Screens, TabSkipsTheHiddenNicknameBox) {
  Form1 form;
  form.ShowNicknamePrompt();
  form.ShowChatScreen();
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ControlNamed(form, "txtMesajlar").setFocus();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("btnTemizle"));
}

}  // namespace
