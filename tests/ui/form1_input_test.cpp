/*
 * Drives a Form1 with synthetic key presses, clicks, file drops and close requests, and compares
 * the calls it makes on its FormHandlers with a list of strings. The recorder reads the box back
 * from the form inside the key callbacks, so an entry shows the event together with what the box
 * held at that moment. Events from all controls land in one vector, so their order across controls
 * is checked too.
 */
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "ports/form_handlers.h"
#include "tests/ui/file_drop.h"
#include "tests/ui/form_probe.h"
#include "ui/form1.h"

namespace {

// Records each event with the box's text as the handler found it.
struct RecordingHandlers final : FormHandlers {
  explicit RecordingHandlers(const Form1& f) : form(f) {}
  Result<void> OnLoad() override {
    events.push_back("load");
    return {};
  }
  void OnNickKeyDown(int code) override {
    events.push_back("nick " + std::to_string(code) + " [" + form.NickBoxText() + "]");
  }
  void OnMessageKeyDown(int code) override {
    events.push_back("message " + std::to_string(code) + " [" + form.MessageBoxText() + "]");
  }
  void OnBrowseClicked() override { events.push_back("browse"); }
  void OnFilesDropped(const std::vector<std::string>& paths) override {
    for (const std::string& path : paths) events.push_back("drop " + path);
  }
  void OnCancelTransfer(int bar, PartChoice part) override {
    events.push_back("cancel " + std::to_string(bar) + (part == PartChoice::Keep ? " keep" : " remove"));
  }
  // The returned value decides the close: false, the default here, keeps the window open.
  bool OnCloseRequested() override {
    events.push_back("close");
    return closes;
  }
  const Form1& form;
  bool closes = false;
  std::vector<std::string> events;
};

class Form1Input : public testing::Test {
 protected:
  // Raising the prompt a second time, over the chat screen, leaves txtRumuz and txtMesaj visible
  // together, so one test can type into both.
  Form1Input() {
    form.SetHandlers(&handlers);
    form.ShowNicknamePrompt();
    form.ShowChatScreen();
    form.ShowNicknamePrompt();
    form.show();
  }
  QLineEdit& Box(const char* name) { return ControlNamed<QLineEdit>(form, name); }

  // Must stay declared before handlers, which is constructed with a reference to it.
  Form1 form;
  RecordingHandlers handlers{form};
};

// Pressing M is recorded with an empty box, and Backspace still finds the "m" it is about to
// delete. The code names the key, not the character: 65 arrives for A although the box receives a
// lower-case "a".
TEST_F(Form1Input, KeysReachTheHandlerBeforeTheyChangeTheBox) {
  QTest::keyClick(&Box("txtMesaj"), Qt::Key_M);
  QTest::keyClick(&Box("txtMesaj"), Qt::Key_Backspace);
  QTest::keyClick(&Box("txtRumuz"), Qt::Key_A);
  EXPECT_EQ(handlers.events, (std::vector<std::string>{"message 77 []", "message 8 [m]", "nick 65 []"}));
  EXPECT_EQ(form.MessageBoxText(), "");
  EXPECT_EQ(form.NickBoxText(), "a");
}

// QTest presses the Control key itself before Return, hence 17 and then 13. KeypadModifier has no
// key of its own, so keypad Enter gives a single 13.
TEST_F(Form1Input, ReturnAndKeypadEnterAreBothEnterAndModifierKeysAreKeysToo) {
  QTest::keyClick(&Box("txtRumuz"), Qt::Key_Return);
  QTest::keyClick(&Box("txtRumuz"), Qt::Key_Enter, Qt::KeypadModifier);
  QTest::keyClick(&Box("txtMesaj"), Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(handlers.events,
            (std::vector<std::string>{"nick 13 []", "nick 13 []", "message 17 []", "message 13 []"}));
}

TEST_F(Form1Input, TabMovesTheFocusWithoutReachingTheBox) {
  QTest::keyClick(&Box("txtMesaj"), Qt::Key_Tab);
  EXPECT_TRUE(handlers.events.empty());
}

TEST_F(Form1Input, BrowseIsForwardedAndClearStaysInTheWindow) {
  QTest::mouseClick(&ControlNamed<QPushButton>(form, "btnGozat"), Qt::LeftButton);
  QTest::mouseClick(&ControlNamed<QPushButton>(form, "btnTemizle"), Qt::LeftButton);
  EXPECT_EQ(handlers.events, std::vector<std::string>{"browse"});
}

TEST_F(Form1Input, EntryBoxesAreReadAndEmptiedAsUtf8) {
  Box("txtRumuz").setText(QStringLiteral("Işıl"));
  Box("txtMesaj").setText(QStringLiteral("çğöşü"));
  EXPECT_EQ(form.NickBoxText(), "Işıl");
  EXPECT_EQ(form.MessageBoxText(), "çğöşü");
  form.ClearNickBox();
  form.ClearMessageBox();
  EXPECT_EQ(Box("txtRumuz").text(), QString());
  EXPECT_EQ(Box("txtMesaj").text(), QString());
}

// The web address is inserted between the two files, so leaving it out must neither end the walk
// through the list nor change the order of the rest.
TEST_F(Form1Input, LocalFilesDroppedOnTheChatScreenReachTheHandlerInTheirOrder) {
  QList<QUrl> urls = FileUrls({"/tmp/gelen rapor.pdf", "/tmp/çizim.png"});
  urls.insert(1, QUrl(QStringLiteral("https://example.org/sayfa.html")));  // not a local file: left out
  EXPECT_TRUE(DropUrls(form, urls));
  EXPECT_EQ(handlers.events, (std::vector<std::string>{"drop /tmp/gelen rapor.pdf", "drop /tmp/çizim.png"}));
}

// A QLineEdit accepts dropped text on its own, so the form has to get hold of the drop before the
// box does.
TEST_F(Form1Input, AFileDroppedOnTheMessageBoxIsSentNotPastedIn) {
  EXPECT_TRUE(DropUrls(Box("txtMesaj"), FileUrls({"/tmp/not.txt"})));
  EXPECT_EQ(handlers.events, std::vector<std::string>{"drop /tmp/not.txt"});
  EXPECT_EQ(form.MessageBoxText(), "");
}

// The refusal comes first because it leaves the window visible for the second round, which then
// closes it.
TEST_F(Form1Input, ClosingTheWindowAsksTheCoreWhichMayKeepItOpen) {
  for (const bool closes : {false, true}) {
    handlers.closes = closes;
    EXPECT_EQ(form.close(), closes);
    EXPECT_EQ(form.isVisible(), !closes);
  }
  EXPECT_EQ(handlers.events, (std::vector<std::string>{"close", "close"}));
}

// The first two drops are refused because of the screen, the third because its only URL is not
// local.
TEST(Form1Drops, NothingIsTakenBeforeTheChatScreenOrWithoutALocalFile) {
  Form1 form;
  RecordingHandlers handlers(form);
  form.SetHandlers(&handlers);
  form.show();
  EXPECT_FALSE(DropUrls(form, FileUrls({"/tmp/erken.txt"})));  // waiting screen
  form.ShowNicknamePrompt();
  EXPECT_FALSE(DropUrls(form, FileUrls({"/tmp/erken.txt"})));
  form.ShowChatScreen();
  EXPECT_FALSE(DropUrls(form, {QUrl(QStringLiteral("https://example.org/dosya.zip"))}));
  EXPECT_TRUE(handlers.events.empty());
}

// SetHandlers is not called here: Load must still report success, and a key or click must find no
// handler without failing.
TEST(Form1WithoutHandlers, EventsDoNothing) {
  Form1 form;
  EXPECT_TRUE(form.Load());
  form.ShowNicknamePrompt();
  form.ShowChatScreen();
  form.show();
  QTest::keyClick(&ControlNamed<QLineEdit>(form, "txtMesaj"), Qt::Key_Return);
  QTest::mouseClick(&ControlNamed<QPushButton>(form, "btnGozat"), Qt::LeftButton);
  EXPECT_EQ(form.LogText(), QString());
}

}  // namespace
