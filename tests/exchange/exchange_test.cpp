#include "exchange/exchange.h"

#include <gtest/gtest.h>

#include "exchange/exchange_state.h"
#include "fast/negotiation.h"
#include "tests/exchange/recording_hooks.h"
#include "tests/support/loopback_link.h"

namespace {

// One exchange on end a of a cable; the test plays the peer on end b, packet by packet.
class ExchangeTest : public ::testing::Test {
 protected:
  ExchangeTest() {
    cable.a().SetEvents(&events);
    EXPECT_TRUE(cable.a().Open());
    EXPECT_TRUE(cable.b().Open());
    cable.b().Record(true);
    cable.a().Record(true);
  }

  // The peer sends one packet; returns what the exchange answered (the packets it wrote meanwhile).
  std::vector<std::string> Send(std::string_view packet) {
    const std::size_t before = cable.a().written().size();
    cable.b().Write(packet);
    cable.PumpAll(16);  // the exchange's turn, then its answer reaching the silent peer
    cable.b().ReadAll();
    return {cable.a().written().begin() + static_cast<std::ptrdiff_t>(before),
            cable.a().written().end()};
  }
  std::string Answer(std::string_view packet) {
    const auto answers = Send(packet);
    EXPECT_EQ(answers.size(), 1u) << "for " << packet;
    return answers.empty() ? "" : answers.front();
  }

  struct Events final : SerialLinkEvents {
    explicit Events(Exchange& e) : exchange(e) {}
    void OnDataReceived() override { exchange.HandleReceive(); }
    void OnCtsChanged() override {}
    Exchange& exchange;
  };

  LoopbackCable cable;
  ExchangeState state;
  RecordingHooks hooks;
  Exchange exchange{state, cable.a(), hooks, hooks, cable.timers()};
  Events events{exchange};
};

TEST_F(ExchangeTest, DispatchesEachKindToItsEntryAndAnswersEveryPacket) {
  struct Case {
    std::string_view packet;
    std::vector<std::string> calls;
  };
  const Case cases[] = {
      {"1", {"LogTypingNotice()"}},
      {"1xyz", {"LogTypingNotice()"}},
      {"51", {"CloseDownload(0)"}},
      {"5x", {}},  // names no slot: nothing is closed
      {"512", {"CloseDownload(0)"}},  // a close notice is two characters: the "2" is a chunk of its own
      {"6AB", {"WriteDownloadData(0,AB)"}},
      {"7ABCD", {"WriteDownloadData(1,ABCD)"}},
      {"8", {"WriteDownloadData(2,!)"}},      // damaged: no byte
      {"6G1", {"WriteDownloadData(0,01!)"}},  // damaged: a non-hex digit counts as 0
      {"A", {}},
      {"a", {}},
      {"B", {}},
      {"\xFF", {}},
      {"41", {"LogTypingNotice()"}},  // a TextEnd with nothing to complete, then a typing notice
  };
  for (const Case& c : cases) {
    hooks.calls.clear();
    EXPECT_EQ(Answer(c.packet), "A") << c.packet;
    EXPECT_EQ(hooks.calls, c.calls) << c.packet;
  }
  EXPECT_TRUE(state.exchangeStarted);
}

TEST_F(ExchangeTest, CollectsChunksInTheirBuffersAndCompletesOnTextEnd) {
  for (std::string_view packet : {"0Ay", "2mer", "3C:\\x", "0se", "2haba"}) Answer(packet);
  EXPECT_EQ(state.nickIn, "Ayse");
  EXPECT_EQ(state.msgIn, "merhaba");
  EXPECT_EQ(state.nameIn, "C:\\x");
  for (int i = 0; i < 4; ++i) Answer("4");
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"AcceptPeerNick(Ayse)", "LogPeerMessage(merhaba)",
                                                    "AcceptDownload(C:\\x)"}));
  EXPECT_TRUE(state.nickIn.empty() && state.msgIn.empty() && state.nameIn.empty());
}

TEST_F(ExchangeTest, SizeHeaderSetsTheAnnouncedSize) {
  Answer("900F4240");
  EXPECT_EQ(state.announcedSize, 1'000'000);
  Answer("9123");  // short: missing digits count as 0
  EXPECT_EQ(state.announcedSize, 0x1230000);
}

TEST_F(ExchangeTest, TurnSplitsThePacketIntoKindAndPayload) {
  Answer("3abc");
  EXPECT_EQ(state.rxPacket, "3abc");
  EXPECT_EQ(state.rxType, "3");
  EXPECT_EQ(state.rxPayload, "abc");
  EXPECT_EQ(state.rxLen, 3u);
}

TEST_F(ExchangeTest, ReadThatFindsNothingIsNoTurnAndWritesNothing) {
  cable.b().Write("A");
  cable.b().Write("A");  // two writes, one read takes both
  EXPECT_EQ(cable.PumpAll(2), 2u);
  EXPECT_EQ(cable.a().written(), std::vector<std::string>{"A"});
  EXPECT_EQ(exchange.turns(), 1u);
}

TEST_F(ExchangeTest, ServesTheFirstRowThatHoldsEachTurn) {
  hooks.browse = true;
  exchange.SendNick("Nick");
  hooks.typing = true;
  exchange.SendMessage("Mesaj");
  exchange.AnnounceUpload(0, 4, "a.txt");
  exchange.CloseUpload(1);
  hooks.pumpTurns = {{0, "ABC", 2}, {2, "D", 0}};

  std::vector<std::string> sent;
  for (int turn = 0; turn < 12; ++turn) sent.push_back(Answer("A"));
  EXPECT_EQ(sent, (std::vector<std::string>{"A", "0Nick", "4", "1", "2Mesaj", "4", "90000004",
                                            "3a.txt", "4", "52", "6414243", "844"}));
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"ServeBrowseRequest()", "LogNameSent()"}));
  EXPECT_FALSE(hooks.browse || hooks.typing || state.headerPending || state.closePending);
  EXPECT_EQ(Answer("A"), "A");
}

// At the switch the exchange hands on what its turns had still to send, and keeps none of it.
TEST_F(ExchangeTest, LeavesForTheFastModeWithWhatItsTurnsHadStillToSend) {
  Negotiation own(false, FastSettings{});
  Negotiation peer(false, FastSettings{});
  std::optional<UnsentWork> handed;
  exchange.Negotiate(own, [&](std::string, const UnsentWork& unsent) { handed = unsent; });
  exchange.SendNick("Nick");
  exchange.AnnounceUpload(1, 4, "a.txt");
  exchange.CloseUpload(2);
  EXPECT_EQ(Answer("A"), "0Nick");
  peer.OnRead("0Nick", true);
  const std::optional<std::string> offer = peer.OfferInPlaceOfIdle();
  ASSERT_TRUE(offer);
  EXPECT_TRUE(Answer(*offer).starts_with("ZK"));
  ASSERT_TRUE(handed && exchange.switched());
  EXPECT_TRUE(handed->nick);
  EXPECT_FALSE(handed->message);
  EXPECT_EQ(handed->announcedUpload, 1);
  EXPECT_EQ(handed->closedUpload, 2);
  EXPECT_FALSE(exchange.AnnouncementDue() || state.nickStream.sending);
}

TEST_F(ExchangeTest, PumpTurnThatBuildsNothingWritesIdle) {
  hooks.pumpTurns = {{0, "", 0}};
  EXPECT_EQ(Answer("A"), "A");
}

TEST(ExchangePair, TwoIdleEndsBounceOneTokenForever) {
  LoopbackCable cable;
  ExchangeState stateA, stateB;
  RecordingHooks hooksA, hooksB;
  Exchange a{stateA, cable.a(), hooksA, hooksA, cable.timers()}, b{stateB, cable.b(), hooksB, hooksB, cable.timers()};
  struct Turn final : SerialLinkEvents {
    explicit Turn(Exchange& e) : exchange(e) {}
    void OnDataReceived() override { exchange.HandleReceive(); }
    void OnCtsChanged() override {}
    Exchange& exchange;
  } turnA{a}, turnB{b};
  cable.a().SetEvents(&turnA);
  cable.b().SetEvents(&turnB);
  EXPECT_TRUE(cable.a().Open());
  EXPECT_TRUE(cable.b().Open());
  cable.PumpAll(10);  // the presence notification
  WriteIdle(cable.a());

  constexpr std::size_t kTurns = 100'000;
  EXPECT_EQ(cable.PumpAll(kTurns), kTurns);
  EXPECT_EQ(a.turns() + b.turns(), kTurns);
  EXPECT_EQ(cable.a().writeCount() + cable.b().writeCount(), kTurns + 1);
  EXPECT_EQ(cable.waiting(), 1u);  // exactly one token still in flight
  EXPECT_TRUE(hooksA.calls.empty() && hooksB.calls.empty());
}

}  // namespace

namespace {

// Packets read together, or a packet that arrives in pieces: each gives one answer, and every
// packet in them is handled.
struct TogetherCase {
  const char* name;
  std::vector<std::string> writes;  // what the peer's line delivers, read by read
  std::vector<std::string> calls;
};

class ExchangeTogetherTest : public ExchangeTest, public ::testing::WithParamInterface<TogetherCase> {};

TEST_P(ExchangeTogetherTest, GetsOneAnswerAndLosesNoPacket) {
  for (const std::string& piece : GetParam().writes) cable.b().Write(piece);
  cable.PumpAll(32);
  EXPECT_EQ(cable.a().written(), std::vector<std::string>{"A"});
  EXPECT_EQ(hooks.calls, GetParam().calls);
  EXPECT_TRUE(state.rxPending.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Reads, ExchangeTogetherTest,
    ::testing::Values(
        TogetherCase{"TwoIdlePackets", {"AA"}, {}},
        TogetherCase{"DataAndCloseNotice", {"641424351"}, {"WriteDownloadData(0,414243)", "CloseDownload(0)"}},
        TogetherCase{"DataOfTwoSlots", {"64142437444546"}, {"WriteDownloadData(0,414243)", "WriteDownloadData(1,444546)"}},
        TogetherCase{"CloseNoticeAndMessageChunk", {"512Selam"}, {"CloseDownload(0)"}},
        TogetherCase{"WholePacketThenTheStartOfTheNext", {"A90", "0F4240"}, {}},
        TogetherCase{"DataInThreePieces", {"6", "4142", "43"}, {"WriteDownloadData(0,414243)"}},
        TogetherCase{"TypingNoticeThenTextEnd", {"14"}, {"LogTypingNotice()"}}),
    [](const auto& named) { return std::string(named.param.name); });

TEST_F(ExchangeTest, AnAnswerWaitsWhileAPacketIsIncompleteAndGoesWhenItIsWhole) {
  cable.b().Write("A90");
  cable.Pump();
  EXPECT_TRUE(cable.a().written().empty());
  cable.b().Write("0F4240");
  cable.Pump();
  EXPECT_EQ(cable.a().written(), std::vector<std::string>{"A"});
  EXPECT_EQ(state.announcedSize, 1'000'000);
}

TEST_F(ExchangeTest, AfterASecondOfIdleAnIdleAnswerWaitsAndAnythingOfItsOwnEndsTheWait) {
  auto& timers = cable.timers();
  Answer("A");
  timers.FireDue(timers.Now() + Exchange::kIdleAfter);
  cable.b().Write("A");
  cable.Pump();
  EXPECT_TRUE(cable.a().written().size() == 1 && timers.AnyRunning());  // the idle pause runs
  hooks.typing = true;  // a key in the empty message box
  exchange.AnswerNow();
  EXPECT_EQ(cable.a().written().back(), "1");

  // After that typing notice, idle packets are answered at once again for a second.
  cable.b().ReadAll();
  EXPECT_EQ(Answer("A"), "A");
  timers.FireDue(timers.Now() + Exchange::kIdleAfter);
  const SteadyTime paused = timers.Now();
  EXPECT_EQ(Answer("A"), "A");
  EXPECT_EQ(timers.Now() - paused, Exchange::kIdlePause);
  EXPECT_EQ(Answer("9000000A"), "A");  // any other packet ends the idle state at once
  EXPECT_EQ(timers.Now() - paused, Exchange::kIdlePause);
}

}  // namespace

namespace {

// A data packet is handled as its sender wrote it: never cut into a shorter packet and packets of
// the kinds its digits are. One that cannot carry bytes (an odd count of digits, or more than 6)
// writes nothing, and every packet gets one answer.
struct WrittenWholeCase {
  const char* name;
  std::vector<std::string> pieces;  // one packet of the peer's, as the line delivers it
  std::string call;
};

class DataPacketTest : public ExchangeTest, public ::testing::WithParamInterface<WrittenWholeCase> {};

TEST_P(DataPacketTest, IsOnePacketWithOneAnswerAmongGoodOnes) {
  const WrittenWholeCase& c = GetParam();
  EXPECT_EQ(Answer("6414243"), "A");
  const std::size_t before = cable.a().written().size();
  for (const std::string& piece : c.pieces) {
    cable.b().Write(piece);
    cable.Pump();
  }
  cable.PumpAll(16);
  EXPECT_EQ(cable.a().written().size(), before + 1);
  cable.b().ReadAll();
  EXPECT_EQ(Answer("74445"), "A");
  EXPECT_EQ(hooks.calls, (std::vector<std::string>{"WriteDownloadData(0,414243)", c.call, "WriteDownloadData(1,4445)"}));
  EXPECT_TRUE(state.rxPending.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Packets, DataPacketTest,
    ::testing::Values(
        // Too short for a byte, an odd count of digits, or one digit more than 3 bytes take: the
        // last digit is no packet of its own ("4" ends a text, "5" closes a slot, "9" is a size).
        WrittenWholeCase{"TwoCharacters", {"64"}, "WriteDownloadData(0,!)"},
        WrittenWholeCase{"FourCharacters", {"6414"}, "WriteDownloadData(0,!)"},
        WrittenWholeCase{"FourCharactersEndingInAnIdleKind", {"641A"}, "WriteDownloadData(0,!)"},
        WrittenWholeCase{"SixCharacters", {"641425"}, "WriteDownloadData(0,!)"},
        WrittenWholeCase{"EightCharacters", {"64142439"}, "WriteDownloadData(0,!)"},
        WrittenWholeCase{"EightCharactersEndingInAnIdleKind", {"6414243A"}, "WriteDownloadData(0,!)"},
        WrittenWholeCase{"EightCharactersInPieces", {"641", "42", "434"}, "WriteDownloadData(0,!)"},
        WrittenWholeCase{"SixCharactersInPieces", {"6", "4", "1", "4", "2", "5"}, "WriteDownloadData(0,!)"},
        // Whole packets in pieces: each piece could end a shorter packet, and none does.
        WrittenWholeCase{"OneByteInPieces", {"6", "41"}, "WriteDownloadData(0,41)"},
        WrittenWholeCase{"TwoBytesInPieces", {"641", "42"}, "WriteDownloadData(0,4142)"},
        WrittenWholeCase{"ThreeBytesInPieces", {"641", "4", "243"}, "WriteDownloadData(0,414243)"}),
    [](const auto& named) { return std::string(named.param.name); });

}  // namespace
