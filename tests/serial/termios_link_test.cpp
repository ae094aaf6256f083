#include "serial/termios_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "exchange/exchange.h"
#include "exchange/exchange_state.h"
#include "tests/exchange/recording_hooks.h"
#include "tests/serial/link_pump.h"
#include "tests/serial/pty_pair.h"
#include "serial/termios2_rate.h"
#include "tests/support/stepped_timers.h"

namespace {

class TermiosLinkTest : public ::testing::Test {
 protected:
  ~TermiosLinkTest() override { std::filesystem::remove_all(lockDir_); }

  // Made before the link is, which takes its lock folder from it.
  static std::filesystem::path MakeLockDir() {
    auto dir = std::filesystem::temp_directory_path() / ("seriaktar-lock-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }

  TermiosLink::Options OptionsFor(const std::string& device) const {
    return {.device = device, .lockDirectory = lockDir_.string()};
  }

  PtyPair pty_;
  std::filesystem::path lockDir_ = MakeLockDir();
  TermiosLink link_{OptionsFor(pty_.slavePath())};
  NoticeLog log_{link_};
};

TEST_F(TermiosLinkTest, OpenPutsThePortInRawModeAt57600Baud8N1WithoutFlowControl) {
  EXPECT_TRUE(link_.Open());
  termios settings{};
  ASSERT_EQ(tcgetattr(pty_.master(), &settings), 0);
  EXPECT_EQ(settings.c_lflag & (ICANON | ECHO | ECHONL | ISIG | IEXTEN), 0u);
  EXPECT_EQ(settings.c_iflag & (ICRNL | INLCR | IGNCR | ISTRIP | IXON | IXOFF | PARMRK), 0u);
  EXPECT_EQ(settings.c_oflag & OPOST, 0u);
  EXPECT_EQ(settings.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB | CRTSCTS | CLOCAL), 0u);
  EXPECT_EQ(settings.c_cflag & (CREAD | HUPCL), static_cast<tcflag_t>(CREAD | HUPCL));
  EXPECT_EQ(cfgetispeed(&settings), static_cast<speed_t>(B57600));
  EXPECT_EQ(cfgetospeed(&settings), static_cast<speed_t>(B57600));
}

// BOTHER of <asm/termbits.h>: glibc's <termios.h> does not name it.
constexpr speed_t kOtherRate = 0010000;

struct PortRate {
  int baud;
  speed_t code;  // what a program reading the settings through <termios.h> finds
};

class TermiosRateTest : public TermiosLinkTest, public ::testing::WithParamInterface<PortRate> {};

// A rate without a Bnnn constant goes to the driver as the rate itself (BOTHER); a standard one as
// its constant, so that other programs read it as they always have.
TEST_P(TermiosRateTest, OpensAtTheRateAskedAndReadsItBack) {
  TermiosLink link({.device = pty_.slavePath(), .baud = GetParam().baud, .lockDirectory = lockDir_.string()});
  EXPECT_TRUE(link.Open());
  EXPECT_EQ(ReadTermiosRate(pty_.master()), GetParam().baud);
  termios settings{};
  ASSERT_EQ(tcgetattr(pty_.master(), &settings), 0);
  EXPECT_EQ(cfgetospeed(&settings), GetParam().code);
  EXPECT_EQ(cfgetispeed(&settings), GetParam().code);
}

INSTANTIATE_TEST_SUITE_P(Rates, TermiosRateTest,
                         ::testing::Values(PortRate{9600, B9600}, PortRate{115200, B115200},
                                           PortRate{4'000'000, B4000000}, PortRate{250000, kOtherRate},
                                           PortRate{12345, kOtherRate}));

TEST_F(TermiosLinkTest, TheRateOfAnOpenPortChangesAndTheLineGoesOn) {
  EXPECT_TRUE(link_.Open());
  EXPECT_TRUE(link_.SetLineRate(250000));
  EXPECT_EQ(ReadTermiosRate(pty_.master()), 250000);
  link_.Write("A");
  EXPECT_EQ(pty_.Receive(1), "A");
  EXPECT_TRUE(link_.SetLineRate(115200));
  EXPECT_EQ(ReadTermiosRate(pty_.master()), 115200);
}

// A port that went away under the program: the rate cannot be set, and the text says where and why.
TEST_F(TermiosLinkTest, ARateThatCannotBeSetNamesTheDeviceAndTheRate) {
  EXPECT_TRUE(link_.Open());
  link_.Close();
  const Result<void> set = link_.SetLineRate(250000);
  ASSERT_FALSE(set);
  EXPECT_EQ(link_.RateFailureText(set.failure(), 250000),
            "Seri port hızı ayarlanamadı: " + pty_.slavePath() + ", 250000 baud: dosya açık değil.");
}

TEST_F(TermiosLinkTest, EveryByteValueCrossesUnchangedBothWays) {
  EXPECT_TRUE(link_.Open());
  std::string everyByte;
  for (int value = 0; value < 256; ++value) everyByte += static_cast<char>(value);

  pty_.Send(everyByte);
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return log_.AllBytes().size() >= everyByte.size(); }));
  EXPECT_EQ(log_.AllBytes(), everyByte);

  link_.Write(everyByte);
  EXPECT_EQ(pty_.Receive(everyByte.size()), everyByte);
}

TEST_F(TermiosLinkTest, BytesAreHandedOnAsTheyArriveAndReadAllTakesWhatThePortHolds) {
  EXPECT_TRUE(link_.Open());
  pty_.Send("6AB");
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return !log_.packets.empty(); }));
  EXPECT_EQ(log_.packets, std::vector<std::string>{"6AB"});  // not whole, yet handed on: no waiting here

  pty_.Send("CDEF");  // nobody has dispatched the port since: ReadAll reads it itself
  std::string taken;
  for (int tries = 0; tries < 100 && taken.empty(); ++tries) {
    usleep(10'000);
    taken = link_.ReadAll();
  }
  EXPECT_EQ(taken, "CDEF");
}

// The fast mode lets the link gather a burst: bytes that arrive apart within the span come in one
// notification; much at once (an unpaced line) is handed on at once; and a hang-up while bytes
// gather is still seen at once.
TEST_F(TermiosLinkTest, GatheredReadsHandOnABurstAtOnceAndAHangUpStillShows) {
  EXPECT_TRUE(link_.Open());
  link_.GatherReads(std::chrono::milliseconds(1000));
  const std::string block(512, 'x');
  pty_.Send(block);
  const auto sent = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return log_.AllBytes().size() == block.size(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - sent, std::chrono::milliseconds(500));
  log_.packets.clear();

  pty_.Send("ab");
  for (int waited = 0; waited < 4; ++waited) link_.DispatchWithin(10);
  EXPECT_TRUE(log_.packets.empty());  // within the span: nothing yet
  pty_.Send("cd");
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return !log_.packets.empty(); }));
  EXPECT_EQ(log_.packets, std::vector<std::string>{"abcd"});
  pty_.Send("e");  // a burst with nothing after it comes at the span's end all the same
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return log_.packets.size() == 2; }));
  EXPECT_EQ(log_.packets.back(), "e");

  pty_.Send("f");
  link_.DispatchWithin(10);
  pty_.CloseMaster();
  const auto closed = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return !log_.ctsSeen.empty(); }));
  EXPECT_LT(std::chrono::steady_clock::now() - closed, std::chrono::milliseconds(500));  // not at the span's end
  EXPECT_EQ(log_.ctsSeen, std::vector<bool>{false});
}

// One end on a real port, the test playing the peer on the master side: pieces of a packet that
// arrive apart are one packet, at the program's own quiet wait, and every packet gets one answer.
class TermiosExchangeTest : public TermiosLinkTest, private SerialLinkEvents {
 protected:
  TermiosExchangeTest() { link_.SetEvents(this); }
  ~TermiosExchangeTest() override { link_.SetEvents(nullptr); }

  void OnDataReceived() override { exchange_.HandleReceive(); }
  void OnCtsChanged() override {}

  // Runs the link and the timers on the real clock until the peer has its answer.
  std::string AnswerTo(const std::vector<std::string>& pieces, std::chrono::milliseconds gap) {
    for (const std::string& piece : pieces) {
      pty_.Send(piece);
      const auto until = std::chrono::steady_clock::now() + gap;
      while (std::chrono::steady_clock::now() < until) Run(1);
    }
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string answer;
    while (answer.empty() && std::chrono::steady_clock::now() < limit) {
      Run(2);
      answer = pty_.Receive(1, 0);
    }
    return answer;
  }
  void Run(int milliseconds) {
    link_.DispatchWithin(milliseconds);
    timers_.FireDue(std::chrono::steady_clock::now());
  }

  SteppedTimers timers_{std::chrono::steady_clock::now()};
  ExchangeState state_;
  RecordingHooks hooks_;
  Exchange exchange_{state_, link_, hooks_, hooks_, timers_};
};

TEST_F(TermiosExchangeTest, PiecesThatArriveApartMakeOnePacketWithOneAnswer) {
  EXPECT_TRUE(link_.Open());
  // 1.2 ms: characters held by a loaded machine; 16 ms: an FTDI adapter's latency timer; 60 ms:
  // longer than either, still within the quiet wait.
  for (const auto gap : {std::chrono::milliseconds(1), std::chrono::milliseconds(16), std::chrono::milliseconds(60)}) {
    hooks_.calls.clear();
    EXPECT_EQ(AnswerTo({"9000", "0006"}, gap), "A");
    EXPECT_EQ(AnswerTo({"3rap", "or"}, gap), "A");
    EXPECT_EQ(AnswerTo({"4"}, gap), "A");
    EXPECT_EQ(AnswerTo({"6", "41", "42", "43"}, gap), "A");
    EXPECT_EQ(AnswerTo({"5", "1"}, gap), "A");
    EXPECT_EQ(hooks_.calls, (std::vector<std::string>{"AcceptDownload(rapor)", "WriteDownloadData(0,414243)",
                                                      "CloseDownload(0)"}));
  }
  EXPECT_EQ(exchange_.turns(), exchange_.packetsHandled());
}

TEST_F(TermiosExchangeTest, APacketWithoutACertainEndIsAnsweredOnceTheLineIsQuiet) {
  EXPECT_TRUE(link_.Open());
  // The exchange's clock is the stepped one, which stands at its last step until the next: brought
  // to the sending, the quiet wait cannot have begun before it.
  const auto sent = std::chrono::steady_clock::now();
  timers_.FireDue(sent);
  EXPECT_EQ(AnswerTo({"2Mer"}, std::chrono::milliseconds(0)), "A");
  EXPECT_GE(std::chrono::steady_clock::now() - sent, Exchange::kQuietWait);
  EXPECT_EQ(state_.msgIn, "Mer");
}

TEST_F(TermiosLinkTest, APseudoTerminalCountsAsPresentUntilItHangsUp) {
  EXPECT_TRUE(link_.Open());
  EXPECT_TRUE(link_.CtsHigh());

  pty_.CloseMaster();
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return !log_.ctsSeen.empty(); }));
  EXPECT_EQ(log_.ctsSeen, std::vector<bool>{false});
  EXPECT_FALSE(link_.CtsHigh());
  link_.Write("A");  // nobody on the line any more: lost, no failure
}

TEST_F(TermiosLinkTest, ASecondOpenOfTheSamePortIsRefusedWhileTheFirstHoldsIt) {
  EXPECT_TRUE(link_.Open());
  link_.Write("bekleyen");  // the holder's output, not read yet by the other side
  termios before{};
  ASSERT_EQ(tcgetattr(pty_.master(), &before), 0);
  TermiosLink second(OptionsFor(pty_.slavePath()));
  const Result<void> refused = second.Open();
  ASSERT_FALSE(refused) << "the second open succeeded";
  EXPECT_EQ(refused.failure().errorNumber, EBUSY);
  const std::string text = second.FailureText(refused.failure());
  EXPECT_NE(text.find(pty_.slavePath()), std::string::npos) << text;
  EXPECT_NE(text.find("kullanılıyor"), std::string::npos) << text;
  // The port is left as the holder had it: its output still there, its settings unchanged.
  termios after{};
  ASSERT_EQ(tcgetattr(pty_.master(), &after), 0);
  EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);
  EXPECT_EQ(pty_.Receive(8), "bekleyen");
  link_.Close();
  EXPECT_TRUE(second.Open());
}

struct BadDevice {
  const char* device;
  int error;
  const char* reason;
};

class TermiosOpenFailureTest : public ::testing::TestWithParam<BadDevice> {};

TEST_P(TermiosOpenFailureTest, NamesTheDeviceAndTheReason) {
  TermiosLink link({.device = GetParam().device});
  const Result<void> opened = link.Open();
  ASSERT_FALSE(opened) << "opened " << GetParam().device;
  const std::string text = link.FailureText(opened.failure());
  EXPECT_EQ(opened.failure().errorNumber, GetParam().error) << text;
  EXPECT_EQ(opened.failure().subject, GetParam().device) << text;
  EXPECT_NE(text.find(GetParam().device), std::string::npos) << text;
  EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
}

INSTANTIATE_TEST_SUITE_P(Devices, TermiosOpenFailureTest,
                         ::testing::Values(BadDevice{"/dev/ttySeriAktarYok", ENOENT, "böyle bir aygıt yok"},
                                           BadDevice{"/dev/null", ENOTTY, "seri port değil"}));

}  // namespace
