// The chat as two users at two windows see it, driven by key presses in the entry boxes.
#include <gtest/gtest.h>

#include <QClipboard>

#include "tests/ui/window_pair.h"

namespace {

const QString kTypingAyse = QStringLiteral("[DEBUG] Kullanıcı mesaj yazmaya başladı {Ayşe}\r\n");

class ChatKeys : public ::testing::Test {
 protected:
  ChatKeys() {
    pair.Load();
    pair.EnterNicknames(QStringLiteral("Ayşe"), QStringLiteral("Ö"));
  }
  // What b's log gained since the last call.
  QString NewAtB() {
    const QString text = pair.b.form.LogText().mid(seenAtB_);
    seenAtB_ = pair.b.form.LogText().size();
    return text;
  }

  WindowPair pair;
  qsizetype seenAtB_ = 0;
};

TEST_F(ChatKeys, NicknamesOfAnyLengthReachBothSides) {
  EXPECT_EQ(pair.a.form.LogText(), QStringLiteral("[DEBUG] Yeni kullanıcı giriş yaptı {Ö}\r\n"));
  EXPECT_EQ(NewAtB(), QStringLiteral("[DEBUG] Yeni kullanıcı giriş yaptı {Ayşe}\r\n"));
  EXPECT_EQ(VisibleControls(pair.a.form).count("txtMesaj"), 1u);
  EXPECT_EQ(VisibleControls(pair.a.form).count("txtRumuz"), 0u);
}

TEST_F(ChatKeys, KeysInAnEmptyBoxRaiseOneNoticeExceptBackspace) {
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    bool notice;
  };
  const Case cases[] = {
      {Qt::Key_Shift, Qt::ShiftModifier, true}, {Qt::Key_Control, Qt::ControlModifier, true},
      {Qt::Key_Left, Qt::NoModifier, true},     {Qt::Key_Delete, Qt::NoModifier, true},
      {Qt::Key_Return, Qt::NoModifier, true},   {Qt::Key_Backspace, Qt::NoModifier, false},
  };
  NewAtB();
  for (const Case& c : cases) {
    pair.a.Key("txtMesaj", c.key, c.modifiers);
    pair.Turns(10);
    EXPECT_EQ(NewAtB(), c.notice ? kTypingAyse : QString()) << c.key;
  }
  pair.a.Type("txtMesaj", QStringLiteral("çok tuş"));  // only the first key finds the box empty
  pair.Turns(10);
  EXPECT_EQ(NewAtB(), kTypingAyse);
  EXPECT_EQ(pair.a.form.LogText(), QStringLiteral("[DEBUG] Yeni kullanıcı giriş yaptı {Ö}\r\n"));
}

TEST_F(ChatKeys, MessageIsEchoedAtOnceAndLoggedAtThePeerAfterItsLastPiece) {
  NewAtB();
  pair.a.TypeLine("txtMesaj", QStringLiteral("Çağrı Öztürk: şu dosyayı İzmir'e yolla ✓"));
  EXPECT_TRUE(pair.a.Box("txtMesaj").text().isEmpty());
  EXPECT_TRUE(pair.a.form.LogText().endsWith(
      QStringLiteral("Ayşe : Çağrı Öztürk: şu dosyayı İzmir'e yolla ✓\r\n")));
  pair.Turns(8);  // the notice and some pieces: not yet the end
  EXPECT_EQ(NewAtB(), kTypingAyse);
  pair.Turns(30);
  EXPECT_EQ(NewAtB(), QStringLiteral("Ayşe : Çağrı Öztürk: şu dosyayı İzmir'e yolla ?\r\n"));

  pair.b.TypeLine("txtMesaj", QStringLiteral("ĞÜŞİÖÇ ğüşıöç"));
  pair.Turns(30);
  EXPECT_TRUE(pair.a.form.LogText().endsWith(QStringLiteral("Ö : ĞÜŞİÖÇ ğüşıöç\r\n")));
}

TEST_F(ChatKeys, ShiftOrCtrlEnterSendsLikeEnter) {
  NewAtB();
  pair.a.Type("txtMesaj", QStringLiteral("bir"));
  pair.a.Key("txtMesaj", Qt::Key_Enter, Qt::ShiftModifier | Qt::KeypadModifier);
  pair.a.Type("txtMesaj", QStringLiteral("iki"));
  pair.a.Key("txtMesaj", Qt::Key_Return, Qt::ControlModifier);
  pair.Turns(40);
  // No turn ran between the two: the second message replaced the first before any of it left.
  EXPECT_EQ(NewAtB(), kTypingAyse + QStringLiteral("Ayşe : iki\r\n"));
  EXPECT_TRUE(pair.a.form.LogText().endsWith(QStringLiteral("Ayşe : bir\r\nAyşe : iki\r\n")));
}

TEST(ChatStart, NicknameEntryBeforeAnyPacketWritesOneStartTokenAndAfterNone) {
  WindowPair pair;
  EXPECT_TRUE(pair.a.form.Load());  // alone on the line: its start token is lost
  pair.a.link.Record(true);
  EXPECT_EQ(pair.a.link.written().size(), 1u);
  pair.a.form.ShowNicknamePrompt();
  pair.a.TypeLine("txtRumuz", QStringLiteral("x"));
  EXPECT_EQ(pair.a.link.written(), (std::vector<std::string>{"A", "A"}));
  pair.a.Key("txtRumuz", Qt::Key_Return);  // empty Enter: nothing
  EXPECT_EQ(pair.a.link.written().size(), 2u);

  EXPECT_TRUE(pair.b.form.Load());
  pair.Turns(4);
  const std::size_t written = pair.b.link.written().size();
  pair.b.TypeLine("txtRumuz", QStringLiteral("y"));
  EXPECT_EQ(pair.b.link.written().size(), written);
}

TEST(ChatStart, NicknameEnteredAgainAfterThePromptCameBackIsAnnouncedAgain) {
  WindowPair pair;
  pair.Load();
  pair.EnterNicknames(QStringLiteral("Eski"), QStringLiteral("B"));
  pair.a.session.OnCtsChanged();  // CTS high again: the prompt over the chat screen
  EXPECT_EQ(VisibleControls(pair.a.form).count("txtRumuz"), 1u);
  pair.a.TypeLine("txtRumuz", QStringLiteral("Yeni"));
  pair.Turns(40);
  EXPECT_TRUE(pair.b.form.LogText().endsWith(
      QStringLiteral("{Eski}\r\n[DEBUG] Yeni kullanıcı giriş yaptı {Yeni}\r\n")));
}

// A paste far longer than Qt's usual limit of 32,767 characters goes whole.
TEST_F(ChatKeys, AHundredThousandCharacterPasteArrivesWhole) {
  QString pasted;
  for (int i = 0; i < 100'000; ++i) pasted += QChar(u"abcçdefgğhıijklmnoöprsştuüvyz"[i % 29]);
  QApplication::clipboard()->setText(pasted);
  pair.a.Key("txtMesaj", Qt::Key_V, Qt::ControlModifier);
  ASSERT_EQ(pair.a.Box("txtMesaj").text().size(), pasted.size());
  pair.a.Key("txtMesaj", Qt::Key_Return);
  NewAtB();
  for (int round = 0; round < 100 && !pair.b.form.LogText().endsWith(pasted + "\r\n"); ++round) pair.Turns(1000);
  EXPECT_TRUE(pair.b.form.LogText().endsWith(QStringLiteral("Ayşe : ") + pasted + "\r\n"));
}

}  // namespace
