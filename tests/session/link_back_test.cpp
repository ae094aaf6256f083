// A run in the fast mode whose link was lost starts over when the peer is heard again: after a cut
// cable, and with a new run of the peer's program, with or without a CTS drop between. Both ends come
// back to the fast mode without a box, each shows the other's nickname again, and the chat that was
// in the window stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "chat/chat_texts.h"
#include "session/fast_end.h"
#include "tests/support/loopback_link.h"
#include "tests/support/no_files.h"
#include "tests/support/session_pair.h"

namespace {

constexpr SessionOptions kFast{.fastMode = true};

enum class Fault {
  CutCable,           // nothing crosses for a while, both ways, then all does again
  PeerRestarted,      // the peer's program ends without a word and starts again: its CTS drops and rises
  PeerRestartedQuietly,  // the same where CTS tells nothing (a three-wire cable)
};

struct BackCase {
  const char* name;
  Fault fault;
};

void PrintTo(const BackCase& tested, std::ostream* out) { *out << tested.name; }

std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

class LinkBack : public testing::TestWithParam<BackCase> {
 protected:
  LinkBack() {
    a.emplace(cable.a(), files, kFast);
    b.emplace(cable.b(), files, kFast);
  }

  template <typename Done>
  void RunUntil(Done done) {
    for (std::size_t step = 0; step < 2'000'000 && !done(); ++step) cable.Pump();
    ASSERT_TRUE(done());
  }
  void Run(std::chrono::seconds span) {
    const SteadyTime until = cable.timers().Now() + span;
    while (cable.timers().Now() < until && cable.Pump()) {
    }
  }
  static void EnterNick(SessionEnd& end, const std::string& nick) {
    end.window.nickBox = nick;
    end.session.OnNickKeyDown(kKeyEnter);
  }
  static void EnterMessage(SessionEnd& end, const std::string& message) {
    end.window.messageBox = message;
    end.session.OnMessageKeyDown(kKeyEnter);
  }
  static bool Logged(const SessionEnd& end, const std::string& line) { return Count(end.window.log, line) > 0; }
  static bool InFastMode(SessionEnd& end) { return end.session.fast() != nullptr && !end.session.waiting(); }
  // The peer's program, started anew on the same port.
  void RestartB(bool portCloses) {
    if (portCloses) {
      b->link.Close();
      RunUntil([&] { return a->session.waiting(); });
    }
    b.reset();
    b.emplace(cable.b(), files, kFast);
    static_cast<void>(b->session.OnLoad());
  }
  void Cut(bool cut) {
    for (LoopbackEnd* end : {&cable.a(), &cable.b()}) {
      end->Damage(cut ? std::function<void(std::string&)>([](std::string& written) { written.clear(); }) : nullptr);
    }
  }

  NoFiles files;
  LoopbackCable cable;
  std::optional<SessionEnd> a;
  std::optional<SessionEnd> b;
};

TEST_P(LinkBack, BothEndsComeBackToTheFastModeWithTheirNicknamesAndTheirChat) {
  static_cast<void>(a->session.OnLoad());
  static_cast<void>(b->session.OnLoad());
  EnterNick(*a, "Ayşe");
  EnterNick(*b, "Çağrı");
  RunUntil([&] { return InFastMode(*a) && InFastMode(*b); });
  EnterMessage(*a, "Selam");
  RunUntil([&] { return Logged(*b, PeerMessageLine("Ayşe", "Selam")); });

  switch (GetParam().fault) {
    case Fault::CutCable:
      Cut(true);
      RunUntil([&] { return a->session.waiting() && b->session.waiting(); });
      Run(std::chrono::seconds(10));
      Cut(false);
      break;
    case Fault::PeerRestarted:
    case Fault::PeerRestartedQuietly:
      RestartB(GetParam().fault == Fault::PeerRestarted);
      EnterNick(*b, "Çağrı");
      break;
  }
  RunUntil([&] {
    return InFastMode(*a) && InFastMode(*b) && Count(a->window.log, PeerJoinedLine("Çağrı")) == 2 &&
           Logged(*b, PeerJoinedLine("Ayşe"));
  });
  EnterMessage(*a, "Yine buradayım");
  RunUntil([&] { return Logged(*b, PeerMessageLine("Ayşe", "Yine buradayım")); });

  EXPECT_TRUE(Logged(*a, OwnMessageLine("Ayşe", "Selam")));
  EXPECT_TRUE(Logged(*a, kLinkBackLine));
  EXPECT_EQ(Count(a->window.log, kSwitchedLine), 2u);
  for (SessionEnd* end : {&*a, &*b}) {
    EXPECT_TRUE(end->window.messages.empty());
    EXPECT_FALSE(end->window.ended);
  }
}

INSTANTIATE_TEST_SUITE_P(Faults, LinkBack,
                         testing::Values(BackCase{"CutCable", Fault::CutCable},
                                         BackCase{"PeerRestarted", Fault::PeerRestarted},
                                         BackCase{"PeerRestartedQuietly", Fault::PeerRestartedQuietly}),
                         [](const testing::TestParamInfo<BackCase>& tested) { return tested.param.name; });

}  // namespace
