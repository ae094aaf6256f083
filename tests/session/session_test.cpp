#include "session/session.h"

#include <gtest/gtest.h>

#include "tests/support/no_files.h"
#include "tests/support/session_pair.h"

namespace {

TEST(Session, WaitsForThePeerThenShowsThePromptAndBouncesTheToken) {
  NoFiles files;
  SessionPair pair{files, files};
  EXPECT_TRUE(pair.a.session.OnLoad());
  EXPECT_FALSE(pair.a.window.promptShown);  // waiting screen: the peer is not there
  EXPECT_TRUE(pair.b.session.OnLoad());
  EXPECT_TRUE(pair.b.window.promptShown);  // the peer was already there
  pair.Turns(1000);
  EXPECT_TRUE(pair.a.window.promptShown);
  EXPECT_EQ(pair.a.link.written().front(), "A");
  EXPECT_GE(pair.a.session.turns() + pair.b.session.turns(), 990u);
}

TEST(Session, PeerGoingAwayShowsTheMessageThenEndsTheProcess) {
  NoFiles files;
  SessionPair pair{files, files};
  pair.Load();
  pair.cable.b().Close();
  pair.Turns(10);
  EXPECT_EQ(pair.a.window.messages,
            std::vector<std::string>{"Karşıdaki uygulama sonlandı. Programı sonlandırıyorum... !"});
  EXPECT_TRUE(pair.a.window.ended);
}

TEST(Session, NotificationsArrivingDuringATurnAreHandledAfterIt) {
  NoFiles files;
  LoopbackCable cable;
  SessionEnd a{cable.a(), files};
  LoopbackEnd& peer = cable.b();  // played by the test
  EXPECT_TRUE(peer.Open());
  EXPECT_TRUE(a.session.OnLoad());
  cable.PumpAll(4);
  std::uint64_t turnsSeenInside = 0;
  bool nested = false;
  a.window.duringLog = [&] {
    if (std::exchange(nested, true)) return;
    peer.Write("A");
    cable.Pump();  // the nested loop delivers the new packet's notification
    turnsSeenInside = a.session.turns();
  };
  peer.Write("1");  // a typing notice: a logs a line inside its turn
  cable.Pump();
  EXPECT_EQ(turnsSeenInside, 1u);
  EXPECT_EQ(a.session.turns(), 2u);
  EXPECT_EQ(a.link.written(), (std::vector<std::string>{"A", "A", "A"}));
}

}  // namespace
