/*
 * Compares Form1 with a table of its controls, then checks what switching between the waiting,
 * nickname and chat screens does to them. The table is used twice: a parameterised test checks
 * each row's place, look and visibility, and the sets kWaiting, kPrompt and kChat are drawn from
 * it for comparison with VisibleControls. A control that moves to another screen is therefore
 * changed in one row only. The remaining tests cover overlapping screens, bars in use, the order
 * of loading, the window's size and position, and where the keyboard focus goes.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QTest>
#include <cmath>

#include "ports/form_handlers.h"
#include "tests/ui/form_probe.h"
#include "ui/form1.h"
#include "ui/twips.h"

namespace {

using Names = std::set<std::string>;

struct Rgb {
  int red = -1, green = -1, blue = -1;  // -1: the system's default colour
  // Red alone decides, so a colour must give all three parts. Blue {0, 0, 255} counts as given,
  // because its red is 0 and not -1.
  bool Given() const { return red >= 0; }
  QColor Colour() const { return {red, green, blue}; }
};

// One row of the window's control table: place and size in twips, caption, look, and whether the
// control shows on the waiting screen, the nickname prompt and the chat screen.
struct ControlRow {
  // The control's object name, and also the name of its test case, so it must be unique and hold
  // only letters, digits and underscores.
  const char* name;
  const char* kind;  // the Qt class the control is
  int left, top, width, height;
  // nullptr selects the range check, while "" means a caption that must be empty.
  const char* caption;  // UTF-8; for a progress bar its range is checked instead
  double points;        // 0: the window's default font
  bool bold;
  Rgb fill, text;
  bool centred;
  // All three are false for the progress bars, because the screen switches do not show them.
  bool onWaiting, onPrompt, onChat;
};

// GoogleTest finds this overload by argument type and prints the control's name on a failure
// instead of the raw bytes of the row.
void PrintTo(const ControlRow& row, std::ostream* out) { *out << row.name; }

constexpr Rgb kNone{};
constexpr Rgb kPromptFill{192, 192, 255};
constexpr Rgb kBlue{0, 0, 255};
constexpr char kWaitingCaption[] = "\r\n\r\n\r\n\r\n\r\nBağlantının kurulması bekleniyor ...";
constexpr char kPromptCaption[] = "\r\nBaşlamadan Önce Bir Rumuz Seçiniz :";

// Places are relative to the client area, and rows may overlap when their screens differ. lblGiris
// ends at 9135, where StatusBar1 begins, and 9135 + 255 gives the client height of 9390. The
// captions of the download slots start again at #1, so pbar4 belongs to the second "SLOT #1".
const ControlRow kControlTable[] = {
    {"lblGiris", "QLabel", 0, 0, 9135, 9135, kWaitingCaption, 13.5, true, kPromptFill, kNone, true, true, false, false},
    {"lblRumuz", "QLabel", 1800, 5160, 4935, 1155, kPromptCaption, 12, true, kPromptFill, kNone, true, false, true, false},
    {"txtRumuz", "QLineEdit", 2880, 6480, 2535, 375, "", 0, false, kNone, kNone, true, false, true, false},
    {"txtMesajlar", "QPlainTextEdit", 240, 120, 8535, 4815, "", 0, false, kNone, kNone, false, false, false, true},
    {"lblMesaj", "QLabel", 240, 5160, 855, 255, "Mesaj :", 9.75, true, kNone, kNone, false, false, false, true},
    {"txtMesaj", "QLineEdit", 1080, 5160, 5655, 285, "", 0, false, kNone, kNone, false, false, false, true},
    {"btnGozat", "QPushButton", 6840, 5160, 1095, 375, "Gözat...", 0, false, kNone, kNone, false, false, false, true},
    {"btnTemizle", "QPushButton", 7920, 5160, 855, 375, "Temizle", 0, false, kNone, kNone, false, false, false, true},
    {"lblupload", "QLabel", 120, 5640, 1815, 255, "Upload Slotları", 9.75, true, kNone, kBlue, false, false, false, true},
    {"pbar1", "QProgressBar", 960, 5880, 7935, 375, nullptr, 0, false, kNone, kNone, false, false, false, false},
    {"lblSlot1", "QLabel", 120, 6000, 855, 255, "SLOT #1 : ", 0, false, kNone, kNone, false, false, false, true},
    {"pbar2", "QProgressBar", 960, 6360, 7935, 375, nullptr, 0, false, kNone, kNone, false, false, false, false},
    {"lblSlot2", "QLabel", 120, 6480, 855, 255, "SLOT #2 : ", 0, false, kNone, kNone, false, false, false, true},
    {"pbar3", "QProgressBar", 960, 6840, 7935, 375, nullptr, 0, false, kNone, kNone, false, false, false, false},
    {"lblSlot3", "QLabel", 120, 6960, 855, 255, "SLOT #3 : ", 0, false, kNone, kNone, false, false, false, true},
    {"lblDownload", "QLabel", 120, 7320, 2175, 255, "Download Slotları", 9.75, true, kNone, kBlue, false, false, false, true},
    {"pbar4", "QProgressBar", 960, 7560, 7935, 375, nullptr, 0, false, kNone, kNone, false, false, false, false},
    {"lblSlot4", "QLabel", 120, 7680, 735, 255, "SLOT #1 : ", 0, false, kNone, kNone, false, false, false, true},
    {"pbar5", "QProgressBar", 960, 8040, 7935, 375, nullptr, 0, false, kNone, kNone, false, false, false, false},
    {"lblSlot5", "QLabel", 120, 8160, 735, 255, "SLOT #2 : ", 0, false, kNone, kNone, false, false, false, true},
    {"pbar6", "QProgressBar", 960, 8520, 7935, 375, nullptr, 0, false, kNone, kNone, false, false, false, false},
    {"lblSlot6", "QLabel", 120, 8640, 735, 255, "SLOT #3 : ", 0, false, kNone, kNone, false, false, false, true},
    {"StatusBar1", "QStatusBar", 0, 9135, 9060, 255, "", 0, false, kNone, kNone, false, true, true, true},
};

// The names of the table's controls that show on one screen.
Names ScreenOf(bool ControlRow::*shown) {
  Names names;
  for (const ControlRow& row : kControlTable) {
    // The member pointer picks the column, so one loop serves all three screens.
    if (row.*shown) names.insert(row.name);
  }
  return names;
}

// These sets are filled at program start from the table, which has to stay defined above them.
const Names kWaiting = ScreenOf(&ControlRow::onWaiting);
const Names kPrompt = ScreenOf(&ControlRow::onPrompt);
const Names kChat = ScreenOf(&ControlRow::onChat);

Names Union(const Names& a, const Names& b) {
  Names all = a;
  all.insert(b.begin(), b.end());
  return all;
}

// A class without a branch here reads as an empty caption, so a new kind of control with text
// needs its own line.
QString CaptionOf(const QWidget& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->text();
  if (const auto* box = qobject_cast<const QLineEdit*>(&control)) return box->text();
  if (const auto* button = qobject_cast<const QPushButton*>(&control)) return button->text();
  if (const auto* log = qobject_cast<const QPlainTextEdit*>(&control)) return log->toPlainText();
  if (const auto* status = qobject_cast<const QStatusBar*>(&control)) return status->currentMessage();
  return {};
}

// Tests only the horizontal bit, so vertical alignment does not matter. Controls other than labels
// and entry boxes count as not centred, as their rows say.
bool Centred(const QWidget& control) {
  if (const auto* label = qobject_cast<const QLabel*>(&control)) return label->alignment() & Qt::AlignHCenter;
  if (const auto* box = qobject_cast<const QLineEdit*>(&control)) return box->alignment() & Qt::AlignHCenter;
  return false;
}

class Form1ControlTable : public testing::TestWithParam<ControlRow> {};

TEST_P(Form1ControlTable, ControlHasItsPlaceCaptionLookAndScreens) {
  const ControlRow& row = GetParam();
  Form1 form;
  EXPECT_TRUE(form.Load());
  const QWidget& control = ControlNamed(form, row.name);
  EXPECT_TRUE(control.inherits(row.kind));
  EXPECT_EQ(control.geometry(), TwipsRect(row.left, row.top, row.width, row.height));
  if (row.caption) {
    EXPECT_EQ(CaptionOf(control), QString::fromUtf8(row.caption));
  } else {
    const auto& bar = dynamic_cast<const QProgressBar&>(control);
    // Both ends are compared together, so a failure shows the whole range.
    EXPECT_EQ(std::make_pair(bar.minimum(), bar.maximum()), std::make_pair(0, 100));
  }
  if (row.points > 0) {
    // This is the family asked for, not the one found, so the check also holds on a machine
    // without that font.
    EXPECT_EQ(control.font().families().value(0), QStringLiteral("MS Sans Serif"));
    // 13.5 points give 18 pixels, 12 give 16 and 9.75 give 13.
    EXPECT_EQ(control.font().pixelSize(), std::lround(row.points * 96 / 72));  // points at 96 dpi
    EXPECT_EQ(control.font().bold(), row.bold);
  } else {
    EXPECT_EQ(control.font(), form.font());
  }
  EXPECT_EQ(control.autoFillBackground(), row.fill.Given());
  if (row.fill.Given()) {
    EXPECT_EQ(control.palette().color(QPalette::Window), row.fill.Colour());
  }
  // Asked for this very control, because Qt can keep a different default palette for each widget
  // class.
  const QColor defaultText = QApplication::palette(&control).color(QPalette::WindowText);
  EXPECT_EQ(control.palette().color(QPalette::WindowText), row.text.Given() ? row.text.Colour() : defaultText);
  EXPECT_EQ(Centred(control), row.centred);

  // The form is not shown in this test, so isVisible would be false throughout; isVisibleTo tells
  // whether the control would appear along with the form. The three checks build on each other, as
  // each switch starts from the screen before it.
  EXPECT_EQ(control.isVisibleTo(&form), row.onWaiting);
  form.ShowNicknamePrompt();
  EXPECT_EQ(control.isVisibleTo(&form), row.onPrompt);
  form.ShowChatScreen();
  EXPECT_EQ(control.isVisibleTo(&form), row.onChat);
}

INSTANTIATE_TEST_SUITE_P(Rows, Form1ControlTable, testing::ValuesIn(kControlTable),
                         [](const testing::TestParamInfo<ControlRow>& row) { return std::string(row.param.name); });

TEST(Form1Screens, EachSwitchShowsItsScreen) {
  Form1 form;
  EXPECT_TRUE(form.Load());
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
  // The first point below, 2000 by 5200 twips, lies inside both lblRumuz, which starts at 1800 by
  // 5160, and txtMesaj, which starts at 1080 by 5160. childAt returns the upper of the two.
  EXPECT_EQ(VisibleControls(form), Union(kChat, kPrompt));
  // Where the prompt's label lies over the message box and a bar, the prompt is on top.
  EXPECT_EQ(form.childAt(TwipsToPixels(2000), TwipsToPixels(5200)), &ControlNamed(form, "lblRumuz"));
  EXPECT_EQ(form.childAt(TwipsToPixels(3000), TwipsToPixels(6700)), &ControlNamed(form, "txtRumuz"));
  // Going back to the chat screen must take the prompt down again, not just put the chat controls
  // on top of it.
  form.ShowChatScreen();
  EXPECT_EQ(VisibleControls(form), kChat);
}

TEST(Form1Screens, ScreenSwitchesLeaveTheBarsOfBusySlotsAlone) {
  Form1 form;
  // Shown directly, as no row of the table has a bar visible. It has to survive both switches.
  form.Bar(4).show();  // a download started by the peer before this side chose a nickname
  form.ShowNicknamePrompt();
  EXPECT_EQ(VisibleControls(form), Union(kPrompt, {"pbar4"}));
  form.ShowChatScreen();
  EXPECT_EQ(VisibleControls(form), Union(kChat, {"pbar4"}));
}

// The captions are copied inside OnLoad because reading them after Load returns could not tell
// whether they were set before or after the handler ran.
TEST(Form1Screens, LoadSetsTheCaptionsThenStartsTheProgram) {
  struct CaptionsAtLoad final : FormHandlers {
    explicit CaptionsAtLoad(const Form1& f) : form(f) {}
    Result<void> OnLoad() override {
      giris = ControlNamed<QLabel>(form, "lblGiris").text();
      rumuz = ControlNamed<QLabel>(form, "lblRumuz").text();
      return {};
    }
    void OnNickKeyDown(int) override {}
    void OnMessageKeyDown(int) override {}
    void OnBrowseClicked() override {}
    void OnFilesDropped(const std::vector<std::string>&) override {}
    void OnCancelTransfer(int, PartChoice) override {}
    bool OnCloseRequested() override { return true; }
    const Form1& form;
    QString giris, rumuz;
  };
  Form1 form;
  CaptionsAtLoad handlers(form);
  form.SetHandlers(&handlers);
  EXPECT_TRUE(form.Load());
  EXPECT_EQ(handlers.giris, QStringLiteral("\r\n\r\n\r\n\r\n\r\nBağlantının kurulması bekleniyor ..."));
  EXPECT_EQ(handlers.rumuz, QStringLiteral("\r\nBaşlamadan Önce Bir Rumuz Seçiniz :"));
}

TEST(Form1Screens, WindowHasItsCaptionAFixedClientAreaAndTheStatusBarAtTheBottom) {
  Form1 form;
  EXPECT_EQ(form.windowTitle(), QStringLiteral("Seri Port Üzerinden Yazı ve Dosya Aktarımı"));
  const QSize client(TwipsToPixels(9060), TwipsToPixels(9390));
  // Equal minimum and maximum sizes are what keep the window from being resized.
  EXPECT_EQ(form.minimumSize(), client);
  EXPECT_EQ(form.maximumSize(), client);
  const QRect bar = ControlNamed<QStatusBar>(form, "StatusBar1").geometry();
  // QRect::bottom is top + height - 1, the last row inside the rectangle, hence the 1 here and in
  // the check against the label below.
  EXPECT_EQ(bar.bottom(), client.height() - 1);
  EXPECT_EQ(bar.width(), client.width());
  // The waiting label covers all of the client area above the status bar.
  const QRect waiting = ControlNamed(form, "lblGiris").geometry();
  EXPECT_EQ(waiting.topLeft(), QPoint(0, 0));
  EXPECT_EQ(waiting.bottom() + 1, bar.top());
  // Not an equality: the label is 9135 twips wide and the client area 9060, so it runs past the
  // right edge.
  EXPECT_GE(waiting.right(), bar.right());
}

TEST(Form1Screens, CentredWhenFirstShown) {
  Form1 form;
  form.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
  const QPoint screenCentre = form.screen()->availableGeometry().center();
  const QPoint offset = form.frameGeometry().center() - screenCentre;
  // One pixel is allowed because the centre of a rectangle with an even side is rounded to a whole
  // pixel.
  EXPECT_LE(offset.manhattanLength(), 1);
}

TEST(Form1Screens, TabMovesThroughTheVisibleControlsInTheirOrder) {
  Form1 form;
  form.ShowNicknamePrompt();
  form.ShowChatScreen();
  form.ShowNicknamePrompt();  // every control that takes the focus is up
  form.show();
  // Qt reports a focus widget only while one of its windows is active, so the test has to wait
  // before it reads the focus.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
  ControlNamed(form, "txtMesaj").setFocus();
  std::vector<std::string> order;
  // Each step notes the control and then leaves it by Tab. The fifth Tab must come back to
  // txtMesaj, which shows that the round is closed and has no sixth stop. The log view has to pass
  // Tab on too.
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
  // This hides the box that has the focus. The form must give the focus to txtMesaj itself, as the
  // next control in the tab order is btnTemizle, where the typed key would be lost.
  form.ShowChatScreen();
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_M);
  EXPECT_EQ(form.MessageBoxText(), "m");
  EXPECT_EQ(form.NickBoxText(), "");
}

// In the full order txtRumuz stands between txtMesajlar and btnTemizle; once hidden, it must be
// passed over and not end the round.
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
