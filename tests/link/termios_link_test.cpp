/*
 * Runs TermiosLink against a pseudo-terminal whose master side plays the peer. The fixture builds
 * the terminal, a lock folder, the link and a log, and each test on it opens the link itself
 * before any bytes move. Sent bytes reach the log only while the link is dispatched, once by
 * DispatchWithin or repeatedly by PumpUntil. A failed Open comes as a LinkError, whose text must
 * name the device and the reason.
 */
#include "link/termios_link.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "link_pump.h"
#include "pty_pair.h"

namespace {

// Long enough that a loaded machine never lets it run out between the two pieces of a test packet.
constexpr std::int64_t kPatientFramingWait = 300'000'000;

class TermiosLinkTest : public ::testing::Test {
 protected:
  ~TermiosLinkTest() override { std::filesystem::remove_all(lockDir_); }

  // Made before the link is, which takes its lock folder from it.
  static std::filesystem::path MakeLockDir() {
    // The process id keeps test programs that run at the same time from sharing a lock folder or
    // deleting each other's.
    auto dir = std::filesystem::temp_directory_path() / ("seriaktar-lock-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    return dir;
  }

  TermiosLink::Options OptionsFor(const std::string& device) const {
    return {.device = device, .lockDirectory = lockDir_.string(), .framingWaitNanos = kPatientFramingWait};
  }

  // Declaration order matters: link_ is built from the path of pty_ and from lockDir_, and log_
  // registers with link_. Destruction runs backwards, so log_ detaches before link_ goes.
  PtyPair pty_;
  std::filesystem::path lockDir_ = MakeLockDir();
  TermiosLink link_{OptionsFor(pty_.slavePath())};
  NoticeLog log_{link_};
};

TEST_F(TermiosLinkTest, OpenPutsThePortInRawModeAt57600Baud8N1WithoutFlowControl) {
  link_.Open();
  termios settings{};
  // On Linux the master side reports the settings of the slave, so they can be read without a
  // second open of the port.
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

TEST_F(TermiosLinkTest, EveryByteValueCrossesUnchangedBothWays) {
  link_.Open();
  std::string everyByte;
  // The range includes carriage return, newline, XON, XOFF and the interrupt character, which a
  // terminal left in its usual mode would translate or act on.
  for (int value = 0; value < 256; ++value) everyByte += static_cast<char>(value);

  pty_.Send(everyByte);
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return log_.AllBytes().size() >= everyByte.size(); }));
  EXPECT_EQ(log_.AllBytes(), everyByte);

  link_.Write(everyByte);
  EXPECT_EQ(pty_.Receive(everyByte.size()), everyByte);
}

struct Pieces {
  std::string first;
  std::string rest;
};

class TermiosFramingTest : public TermiosLinkTest, public ::testing::WithParamInterface<Pieces> {};

TEST_P(TermiosFramingTest, APacketReadInTwoPiecesIsDeliveredAsOne) {
  link_.Open();
  pty_.Send(GetParam().first);
  ASSERT_TRUE(link_.readyDescriptor() >= 0);
  link_.DispatchWithin(5000);  // reads the first piece, which can only be the start of a packet
  // The piece has been read but is held back; a link without framing would have logged it here.
  EXPECT_TRUE(log_.packets.empty());

  pty_.Send(GetParam().rest);
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return !log_.packets.empty(); }));
  EXPECT_EQ(log_.packets, std::vector<std::string>{GetParam().first + GetParam().rest});
}

// 61A2B3C is complete at seven characters, while 2Merhab may still grow by the framing rule, so
// its delivery cannot rest on a length being reached.
INSTANTIATE_TEST_SUITE_P(Kinds, TermiosFramingTest,
                         ::testing::Values(Pieces{"900F", "4240"}, Pieces{"2Mer", "hab"},
                                           Pieces{"5", "2"}, Pieces{"6", "1A2B3C"},
                                           Pieces{"71A2B", "3C"}));

TEST_F(TermiosLinkTest, PacketsReadTogetherStayOnePacket) {
  link_.Open();
  for (const std::string together : {"AA", "41", "A2abc"}) {
    // Without this the entry from the previous round would satisfy the condition at once.
    log_.packets.clear();
    pty_.Send(together);
    ASSERT_TRUE(PumpUntil({&link_}, [&] { return !log_.packets.empty(); }));
    EXPECT_EQ(log_.packets, std::vector<std::string>{together});
  }
}

TEST_F(TermiosLinkTest, AWholePacketIsDeliveredWithoutWaiting) {
  link_.Open();
  pty_.Send("90000010");
  // One dispatch must do: a packet held for the framing wait would leave the log empty here.
  link_.DispatchWithin(5000);
  EXPECT_EQ(log_.packets, std::vector<std::string>{"90000010"});
}

TEST_F(TermiosLinkTest, APseudoTerminalCountsAsPresentUntilItHangsUp) {
  link_.Open();
  EXPECT_TRUE(link_.CtsHigh());

  pty_.CloseMaster();
  ASSERT_TRUE(PumpUntil({&link_}, [&] { return !log_.ctsSeen.empty(); }));
  EXPECT_EQ(log_.ctsSeen, std::vector<bool>{false});
  EXPECT_FALSE(link_.CtsHigh());
  link_.Write("A");  // nobody on the line any more: lost, no failure
}

TEST_F(TermiosLinkTest, ASecondOpenOfTheSamePortIsRefusedWhileTheFirstHoldsIt) {
  link_.Open();
  TermiosLink second(OptionsFor(pty_.slavePath()));
  try {
    second.Open();
    FAIL() << "the second open succeeded";
  } catch (const LinkError& error) {
    EXPECT_NE(std::string(error.what()).find(pty_.slavePath()), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find("kullanılıyor"), std::string::npos) << error.what();
  }
  // Closing the first link gives up its hold, and the same second object can then open despite its
  // earlier failure.
  link_.Close();
  EXPECT_NO_THROW(second.Open());
}

struct BadDevice {
  const char* device;
  const char* reason;
};

class TermiosOpenFailureTest : public ::testing::TestWithParam<BadDevice> {};

TEST_P(TermiosOpenFailureTest, NamesTheDeviceAndTheReason) {
  TermiosLink link({.device = GetParam().device});
  try {
    link.Open();
    FAIL() << "opened " << GetParam().device;
  } catch (const LinkError& error) {
    const std::string text = error.what();
    EXPECT_NE(text.find(GetParam().device), std::string::npos) << text;
    EXPECT_NE(text.find(GetParam().reason), std::string::npos) << text;
  }
}

// /dev/null exists, so it fails for not being a terminal rather than for being absent.
INSTANTIATE_TEST_SUITE_P(Devices, TermiosOpenFailureTest,
                         ::testing::Values(BadDevice{"/dev/ttySeriAktarYok", "böyle bir aygıt yok"},
                                           BadDevice{"/dev/null", "seri port değil"}));

}  // namespace
