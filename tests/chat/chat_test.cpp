/*
 * Drives the chat of two joined sessions through their key handlers and checks what each window
 * then shows. A key or Enter on one end only queues work; it crosses when the pair is given turns,
 * so a test acts, runs some turns and then reads the peer's log. The window fields stand in for
 * the text boxes: tests fill them before Enter. Nicknames normally go first, since the lines a
 * peer logs carry the name it has received by then.
 */
#include "chat/chat.h"

#include <gtest/gtest.h>

#include "tests/support/no_files.h"
#include "tests/support/session_pair.h"

namespace {

// Two sessions that have loaded; file access is never used by the chat.
class ChatTest : public ::testing::Test {
 protected:
  // Must stay declared before the pair, which is built from it and has to be destroyed first.
  NoFiles files;
  SessionPair pair{files, files};

  // The key handler runs before the character lands in the box, so the first key of a text finds
  // the box empty. The key code is the same for every character, as the text itself is read from
  // the box.
  void Type(SessionEnd& end, std::string_view text) {
    for (char c : text) {
      end.session.OnMessageKeyDown('A');
      end.window.messageBox += c;
    }
  }
  void Enter(SessionEnd& end) { end.session.OnMessageKeyDown(kKeyEnter); }
  void EnterNick(SessionEnd& end, std::string nick) {
    end.window.nickBox = std::move(nick);
    end.session.OnNickKeyDown(kKeyEnter);
  }
  // Both load and enter their nicknames; the nicknames have crossed when it returns.
  void Join(const std::string& nickA, const std::string& nickB) {
    pair.Load();
    EnterNick(pair.a, nickA);
    EnterNick(pair.b, nickB);
    pair.Turns(30);
  }
  // Returns the lines logged since the position in seen and moves it to the end, so the next call
  // starts after them.
  std::vector<std::string> NewLines(SessionEnd& end, std::size_t& seen) {
    std::vector<std::string> lines(end.window.log.begin() + static_cast<std::ptrdiff_t>(seen),
                                   end.window.log.end());
    seen = end.window.log.size();
    return lines;
  }
};

TEST_F(ChatTest, NicknamesReachBothSidesAndSwitchToTheChatScreen) {
  pair.Load();
  EXPECT_TRUE(pair.a.window.promptShown && pair.b.window.promptShown);
  EnterNick(pair.a, "Ç");
  EnterNick(pair.b, "Çağrı Öztürk");
  pair.Turns(20);
  EXPECT_EQ(pair.b.window.log, std::vector<std::string>{"[DEBUG] Yeni kullanıcı giriş yaptı {Ç}"});
  EXPECT_EQ(pair.a.window.log,
            std::vector<std::string>{"[DEBUG] Yeni kullanıcı giriş yaptı {Çağrı Öztürk}"});
  EXPECT_TRUE(pair.a.window.chatShown && !pair.a.window.promptShown);
  EXPECT_TRUE(pair.a.window.nickBox.empty());
}

TEST_F(ChatTest, EmptyNicknameEnterDoesNothing) {
  pair.Load();
  pair.a.session.OnNickKeyDown(kKeyEnter);
  pair.a.window.nickBox = "x";
  // The box holds text now, but a key other than Enter must not send it.
  pair.a.session.OnNickKeyDown('X');
  EXPECT_FALSE(pair.a.window.chatShown);
  EXPECT_FALSE(pair.a.session.exchangeState().nickStream.sending);
}

TEST_F(ChatTest, StartTokenAtNicknameEntryOnlyBeforeAnyPacketArrived) {
  // a loads alone: its start token is lost, and b's start token is never answered before b's entry.
  EXPECT_TRUE(pair.a.session.OnLoad());
  EnterNick(pair.a, "Ali");
  // One token from loading and one from entering the nickname, as nothing had arrived in between.
  EXPECT_EQ(pair.a.link.written(), (std::vector<std::string>{"A", "A"}));
  EXPECT_TRUE(pair.b.session.OnLoad());
  pair.Turns(3);
  const std::size_t writesBefore = pair.b.link.written().size();
  EnterNick(pair.b, "Veli");
  // Packets have reached b by now, so its nickname waits for a turn; writing at once would put a
  // second token on the cable.
  EXPECT_EQ(pair.b.link.written().size(), writesBefore);
}

TEST_F(ChatTest, TypingNoticeOncePerBurstAndNeverForBackspaceInAnEmptyBox) {
  Join("Ali", "Veli");
  std::size_t seen = pair.b.window.log.size();
  Type(pair.a, "abc");  // first key in the empty box raises the notice; the others find text
  // Adds a key without a character: the box still holds "abc", so no second notice is due.
  pair.a.session.OnMessageKeyDown('Z');
  pair.Turns(4);
  EXPECT_EQ(NewLines(pair.b, seen),
            std::vector<std::string>{"[DEBUG] Kullanıcı mesaj yazmaya başladı {Ali}"});
  pair.a.window.messageBox.clear();
  pair.a.session.OnMessageKeyDown(kKeyBackspace);
  pair.Turns(4);
  EXPECT_TRUE(NewLines(pair.b, seen).empty());
  Enter(pair.a);  // Enter in an empty box: a typing line and nothing else
  pair.Turns(4);
  EXPECT_EQ(NewLines(pair.b, seen),
            std::vector<std::string>{"[DEBUG] Kullanıcı mesaj yazmaya başladı {Ali}"});
  // The one line is the peer's arrival: a's own log shows neither its typing notices nor an empty
  // message.
  EXPECT_EQ(pair.a.window.log.size(), 1u);
}

TEST_F(ChatTest, MessageIsEchoedAtOnceAndArrivesLetterForLetter) {
  Join("Çağrı", "Nur");
  pair.a.window.messageBox = "şu dosyayı İzmir'e yolla 漢";
  Enter(pair.a);
  EXPECT_EQ(pair.a.window.log.back(), "Çağrı : şu dosyayı İzmir'e yolla 漢");
  EXPECT_TRUE(pair.a.window.messageBox.empty());
  pair.Turns(20);
  // The Turkish letters survive the crossing, but 漢 arrives as a question mark. The sender's echo
  // keeps it, so the two logs may differ.
  EXPECT_EQ(pair.b.window.log.back(), "Çağrı : şu dosyayı İzmir'e yolla ?");
}

TEST_F(ChatTest, SecondEnterBeforeTheFirstMessageLeftJoinsThemAtThePeer) {
  Join("A", "B");
  std::size_t seen = pair.b.window.log.size();
  pair.a.window.messageBox = "ilk mesaj uzun";
  Enter(pair.a);
  // The peer now holds "ilk mes". The second Enter replaces the unsent "aj uzun" before any end of
  // text has gone out, so the peer adds "ikinci" to what it holds and logs "ilk mesikinci" as one
  // message.
  pair.Turns(2);  // one chunk of the first message leaves
  pair.a.window.messageBox = "ikinci";
  Enter(pair.a);
  pair.Turns(20);
  EXPECT_EQ(NewLines(pair.b, seen), std::vector<std::string>{"A : ilk mesikinci"});
  EXPECT_EQ(pair.a.window.log, (std::vector<std::string>{"[DEBUG] Yeni kullanıcı giriş yaptı {B}",
                                                         "A : ilk mesaj uzun", "A : ikinci"}));
}

TEST_F(ChatTest, NicknameEnteredAgainAfterAPresenceRiseGivesASecondNewUserLine) {
  pair.Load();
  EnterNick(pair.a, "Eski");
  pair.Turns(20);
  pair.a.session.OnCtsChanged();  // CTS high again: the prompt comes back over the chat screen
  EXPECT_TRUE(pair.a.window.promptShown && pair.a.window.chatShown);
  EnterNick(pair.a, "Yeni");
  pair.Turns(20);
  // The peer logs an arrival for every nickname completed, and does not treat the second as a
  // rename.
  EXPECT_EQ(pair.b.window.log, (std::vector<std::string>{"[DEBUG] Yeni kullanıcı giriş yaptı {Eski}",
                                                         "[DEBUG] Yeni kullanıcı giriş yaptı {Yeni}"}));
}

TEST_F(ChatTest, LinesAboutAPeerWithoutNicknameHaveAnEmptyOne) {
  pair.Load();
  // The text imitates the marks of the log's own lines and ends in a space; it must arrive
  // unchanged, after an empty name.
  Type(pair.b, "{x} : y ");
  Enter(pair.b);
  pair.Turns(20);
  EXPECT_EQ(pair.a.window.log, (std::vector<std::string>{"[DEBUG] Kullanıcı mesaj yazmaya başladı {}",
                                                         " : {x} : y "}));
}

}  // namespace
