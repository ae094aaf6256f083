/*
 * Checks how texts are cut into packets of at most seven characters, closed by a TextEnd "4", and
 * joined again by the peer. The fixture runs two whole exchanges over a loopback cable: a test
 * starts a stream in one end's state, pumps the cable, then compares the packets written with the
 * calls the other end's hooks recorded. The last tests drive a TextStream directly, without a
 * cable.
 */
#include "exchange/text_stream.h"

#include <gtest/gtest.h>

#include "exchange/exchange.h"
#include "exchange/exchange_state.h"
#include "tests/exchange/recording_hooks.h"
#include "tests/support/loopback_link.h"

namespace {

// Two exchanges on a loopback cable, with recording hooks; a turn at a time.
class TwoEnds : public ::testing::Test {
 protected:
  // The constructor body runs once all members exist, so the link gets its events handler only
  // when exchange is ready to receive. exchange keeps its place after state and hooks because it
  // is built from them; hooks is passed twice, once for each interface.
  struct End final : SerialLinkEvents {
    End(LoopbackEnd& l) : link(l) { link.SetEvents(this); link.Record(true); }
    void OnDataReceived() override { exchange.HandleReceive(); }
    void OnCtsChanged() override {}
    LoopbackEnd& link;
    ExchangeState state;
    RecordingHooks hooks;
    Exchange exchange{state, link, hooks, hooks, link.timers()};
  };

  TwoEnds() {
    EXPECT_TRUE(cable.a().Open());
    EXPECT_TRUE(cable.b().Open());
    cable.PumpAll(2);
    WriteIdle(cable.b());  // b's start token: a answers first
  }

  // Runs turns of a until it has written `count` packets; returns them.
  std::vector<std::string> PacketsOfA(std::size_t count) {
    // Packets written earlier are left out. The loop ends only when a has written enough, so a
    // count that a never reaches hangs the test.
    const std::size_t first = a.link.written().size();
    while (a.link.written().size() < first + count) cable.Pump();
    return {a.link.written().begin() + static_cast<std::ptrdiff_t>(first), a.link.written().end()};
  }

  // The cable comes before both ends, which bind to it as they are constructed.
  LoopbackCable cable;
  End a{cable.a()};
  End b{cable.b()};
};

TEST_F(TwoEnds, TextGoesInChunksOfSevenThenOneTextEnd) {
  struct Case {
    std::string text;
    std::vector<std::string> packets;
  };
  const Case cases[] = {
      {"x", {"2x", "4"}},
      {"1234567", {"21234567", "4"}},
      {"12345678", {"21234567", "28", "4"}},
      {"abcdefghijklmn", {"2abcdefg", "2hijklmn", "4"}},
      {"abcdefghijklmno", {"2abcdefg", "2hijklmn", "2o", "4"}},
  };
  for (const Case& c : cases) {
    b.hooks.calls.clear();
    StartStream(a.state.msgStream, c.text);
    // The extra packet, "A", shows that nothing of the text follows its end: seven characters make
    // one full chunk and no empty one.
    EXPECT_EQ(PacketsOfA(c.packets.size() + 1),
              [&] { auto p = c.packets; p.push_back("A"); return p; }())
        << c.text;
    cable.Pump();  // b takes the last packet
    EXPECT_EQ(b.hooks.calls, std::vector<std::string>{"LogPeerMessage(" + c.text + ")"});
  }
}

TEST_F(TwoEnds, MessageInterruptingAFileNameIsCompletedFirst) {
  const std::string path = "C:\\Belgeler\\rapor.tx";  // 20 characters
  StartStream(a.state.nameStream, path);
  EXPECT_EQ(PacketsOfA(1), std::vector<std::string>{"3C:\\Belg"});
  StartStream(a.state.msgStream, "Naz");
  // The name's 20 characters go as 7, 7 and 6. The message cuts in after the first chunk, and
  // since "4" does not say which text it ends, the message must be closed before the name resumes.
  EXPECT_EQ(PacketsOfA(5), (std::vector<std::string>{"2Naz", "4", "3eler\\ra", "3por.tx", "4"}));
  cable.Pump();
  EXPECT_EQ(b.hooks.calls,
            (std::vector<std::string>{"LogPeerMessage(Naz)", "AcceptDownload(" + path + ")"}));
  EXPECT_EQ(a.hooks.calls, std::vector<std::string>{"LogNameSent()"});
}

TEST_F(TwoEnds, TextEndCompletesOnlyTheNicknameWhenMessageWaitsToo) {
  // Both incoming texts are filled by hand, so that a single TextEnd has two candidates to
  // complete.
  b.state.nickIn = "Ali";
  b.state.msgIn = "selam";
  StartStream(a.state.nickStream, "");  // an empty text goes as a lone TextEnd
  PacketsOfA(1);
  cable.Pump();
  EXPECT_EQ(b.hooks.calls, std::vector<std::string>{"AcceptPeerNick(Ali)"});
  EXPECT_EQ(b.state.msgIn, "selam");
}

TEST_F(TwoEnds, RestartedStreamReachesThePeerAsOneJoinedText) {
  StartStream(a.state.msgStream, "birinci mesaj");
  // The first chunk, "birinci", has left and waits at the peer; the restart drops the rest unsent,
  // with no TextEnd between the two.
  PacketsOfA(1);
  StartStream(a.state.msgStream, "ikinci");
  EXPECT_EQ(PacketsOfA(2), (std::vector<std::string>{"2ikinci", "4"}));
  cable.Pump();
  EXPECT_EQ(b.hooks.calls, std::vector<std::string>{"LogPeerMessage(birinciikinci)"});
}

TEST(TextStream, LoadRewindsWithoutSending) {
  TextStream stream;
  StartStream(stream, "abc");
  stream.pos = 3;
  LoadStream(stream, "uzun bir yol");
  // Positions count from 1 and end is one past the last character: 12 characters give 13.
  EXPECT_EQ(stream.pos, 1u);
  EXPECT_EQ(stream.end, 13u);
  EXPECT_TRUE(stream.sending);  // loading leaves the flag as it was
  TextStream idle;
  LoadStream(idle, "x");
  EXPECT_FALSE(idle.sending);
}

TEST(TextStream, CarriesTextsLongerThanSixteenBitsCanCount) {
  TextStream stream;
  StartStream(stream, std::string(70'000, 'z'));
  struct Counter final : SerialLink {
    Result<void> Open() override { return {}; }
    // The kind character is not counted, so the closing "4" adds nothing to bytes.
    void Write(std::string_view p) override { bytes += p.size() - 1; last = p; }
    std::string ReadAll() override { return {}; }
    bool CtsHigh() const override { return true; }
    std::size_t bytes = 0;
    std::string last;
  } link;
  std::string tx;
  int chunks = 0;
  while (!SendNextChunk(stream, '2', tx, link)) ++chunks;
  // 70,000 / 7 chunks; the call that returns true sends the TextEnd and is not counted.
  EXPECT_EQ(chunks, 10'000);
  EXPECT_EQ(link.bytes, 70'000u);
  EXPECT_EQ(link.last, "4");
}

}  // namespace
