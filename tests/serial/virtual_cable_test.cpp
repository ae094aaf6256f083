#include "serial/virtual_cable.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "tests/serial/link_pump.h"

namespace {

class VirtualCableTest : public ::testing::Test {
 protected:
  VirtualCableTest()
      : dir_(std::filesystem::temp_directory_path() / ("seriaktar-cable-test-" + std::to_string(getpid()))) {}
  ~VirtualCableTest() override {
    a_.cable.Close();
    b_.cable.Close();
    std::filesystem::remove_all(dir_);
  }

  VirtualCable::Options Cable(const std::string& name = "deneme") const {
    return {.name = name, .baud = 0, .directory = dir_.string()};
  }

  struct End {
    explicit End(VirtualCable::Options options) : cable(std::move(options)), log(cable) {}
    VirtualCable cable;
    NoticeLog log;
  };

  std::filesystem::path dir_;
  End a_{Cable()};
  End b_{Cable()};
};

TEST_F(VirtualCableTest, EachEndSeesTheOtherWhicheverOpensFirst) {
  for (const bool aFirst : {true, false}) {
    End& first = aFirst ? a_ : b_;
    End& second = aFirst ? b_ : a_;
    first.cable.Open();
    EXPECT_FALSE(first.cable.CtsHigh());
    second.cable.Open();
    EXPECT_TRUE(second.cable.CtsHigh());  // the first end is there already: no notice needed
    ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return first.cable.CtsHigh(); }));
    EXPECT_EQ(first.log.ctsSeen, std::vector<bool>{true});
    EXPECT_TRUE(second.log.ctsSeen.empty());

    first.cable.Close();
    second.cable.Close();
    a_.log.ctsSeen.clear();
    b_.log.ctsSeen.clear();
  }
}

TEST_F(VirtualCableTest, BytesCrossBothWaysOneWriteAtATime) {
  a_.cable.Open();
  b_.cable.Open();
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));

  a_.cable.Write("900F4240");
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return !b_.log.packets.empty(); }));
  b_.cable.Write(std::string("2\xFE\xFD\x00", 4));
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return !a_.log.packets.empty(); }));

  EXPECT_EQ(b_.log.packets, std::vector<std::string>{"900F4240"});
  EXPECT_EQ(a_.log.packets, std::vector<std::string>{std::string("2\xFE\xFD\x00", 4)});
}

// The fast mode writes a whole frame at once: a write of a few KiB arrives whole.
TEST_F(VirtualCableTest, ALongWriteArrivesWhole) {
  a_.cable.Open();
  b_.cable.Open();
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
  std::string frame(5000, '\0');
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<char>(i * 7);
  a_.cable.Write(frame);
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return b_.log.AllBytes().size() >= frame.size(); }));
  EXPECT_EQ(b_.log.AllBytes(), frame);
}

TEST_F(VirtualCableTest, ARateSetOnTheOpenCableTimesTheWritesThatFollow) {
  a_.cable.Open();
  b_.cable.Open();
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
  a_.cable.Write("unpaced");
  EXPECT_EQ(a_.cable.Unsent(), 0u);
  EXPECT_EQ(a_.cable.SetLineRate(1200), "");
  a_.cable.Write("0123456789");
  EXPECT_GE(a_.cable.Unsent(), 9u);  // 83 ms of line; a character may have crossed meanwhile
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return b_.log.AllBytes().size() >= 17; }));
  EXPECT_EQ(b_.log.AllBytes(), "unpaced0123456789");
}

TEST_F(VirtualCableTest, WhatIsWrittenWhileNobodyIsJoinedIsLost) {
  a_.cable.Open();
  a_.cable.Write("A");
  b_.cable.Open();
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
  a_.cable.Write("41");
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return !b_.log.packets.empty(); }));
  EXPECT_EQ(b_.log.AllBytes(), "41");
}

TEST_F(VirtualCableTest, AnEndThatClosesDropsTheOthersCtsAndANewEndCanJoin) {
  for (const bool hostLeaves : {false, true}) {
    a_.cable.Open();
    b_.cable.Open();
    ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
    End& leaving = hostLeaves ? a_ : b_;
    End& staying = hostLeaves ? b_ : a_;
    staying.log.ctsSeen.clear();

    leaving.cable.Close();
    ASSERT_TRUE(PumpUntil({&staying.cable}, [&] { return !staying.log.ctsSeen.empty(); }));
    EXPECT_EQ(staying.log.ctsSeen, std::vector<bool>{false});

    End newcomer(Cable());
    newcomer.cable.Open();
    ASSERT_TRUE(PumpUntil({&staying.cable, &newcomer.cable}, [&] { return staying.cable.CtsHigh(); }));
    EXPECT_TRUE(newcomer.cable.CtsHigh());
    newcomer.cable.Close();
    staying.cable.Close();
  }
}

TEST_F(VirtualCableTest, ABurstLargerThanTheConnectionHoldsArrivesWholeAndInOrder) {
  a_.cable.Open();
  b_.cable.Open();
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
  std::string sent;
  for (int i = 0; i < 5000; ++i) {
    const std::string packet = "2" + std::to_string(1000000 + i);
    sent += packet;
    a_.cable.Write(packet);  // far more than the connection takes before the other end reads
  }
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return b_.log.AllBytes().size() >= sent.size(); }));
  EXPECT_TRUE(b_.log.AllBytes() == sent);
}

TEST_F(VirtualCableTest, AGuestWhoseHostIsStillEndingDoesNotSeeItComeBack) {
  const CableRendezvous ending(dir_.string(), "deneme");
  const CableRendezvous::Place host = ending.Join();
  b_.cable.Open();
  ASSERT_TRUE(b_.cable.CtsHigh());
  UniqueFd connection = CableRendezvous::AcceptSameUser(host.socket.get());
  ASSERT_TRUE(connection.valid());

  connection.Reset();  // the connection ends while the host still holds its place and listens
  ASSERT_TRUE(PumpUntil({&b_.cable}, [&] { return !b_.log.ctsSeen.empty(); }));
  EXPECT_EQ(b_.log.ctsSeen, std::vector<bool>{false});
  EXPECT_FALSE(b_.cable.CtsHigh());
}

TEST_F(VirtualCableTest, AKilledProcessDropsTheOthersCts) {
  a_.cable.Open();
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  if (child == 0) {
    VirtualCable other(Cable());
    other.Open();
    [[maybe_unused]] const auto said = write(ready[1], "j", 1);
    pause();
    _exit(0);
  }
  char joined = 0;
  ASSERT_EQ(read(ready[0], &joined, 1), 1);
  ASSERT_TRUE(PumpUntil({&a_.cable}, [&] { return a_.cable.CtsHigh(); }));

  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(PumpUntil({&a_.cable}, [&] { return !a_.cable.CtsHigh(); }));
  EXPECT_EQ(a_.log.ctsSeen, (std::vector<bool>{true, false}));
  close(ready[0]);
  close(ready[1]);
}

TEST_F(VirtualCableTest, AThirdEndIsRefusedAndThePairGoesOnUndisturbed) {
  a_.cable.Open();
  b_.cable.Open();
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));

  End third(Cable());
  try {
    third.cable.Open();
    FAIL() << "a third end joined";
  } catch (const LinkError& error) {
    EXPECT_EQ(error.errorNumber(), EBUSY);
    EXPECT_NE(std::string(error.what()).find("deneme"), std::string::npos) << error.what();
  }
  a_.cable.Write("A");
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return !b_.log.packets.empty(); }));
  EXPECT_TRUE(a_.cable.CtsHigh());
  EXPECT_TRUE(b_.cable.CtsHigh());
  EXPECT_EQ(a_.log.ctsSeen, std::vector<bool>{true});
  EXPECT_TRUE(b_.log.ctsSeen.empty());
  EXPECT_EQ(b_.log.packets, std::vector<std::string>{"A"});
}

TEST_F(VirtualCableTest, CablesWithOtherNamesDoNotMeet) {
  End elsewhere(Cable("baska"));
  a_.cable.Open();
  elsewhere.cable.Open();
  EXPECT_FALSE(elsewhere.cable.CtsHigh());
  EXPECT_FALSE(a_.cable.CtsHigh());
}

TEST_F(VirtualCableTest, ARendezvousFolderOpenToOthersIsRefused) {
  std::filesystem::create_directories(dir_);
  chmod(dir_.c_str(), 0755);
  try {
    a_.cable.Open();
    FAIL() << "met in a folder others can enter";
  } catch (const LinkError& error) {
    EXPECT_EQ(error.errorNumber(), EACCES);
    EXPECT_NE(std::string(error.what()).find(dir_.string()), std::string::npos) << error.what();
  }
}

TEST_F(VirtualCableTest, NamesThatCouldLeaveTheFolderAreRefused) {
  for (const char* name : {"", "../x", ".gizli", "a/b"}) {
    VirtualCable cable(Cable(name));
    try {
      cable.Open();
      ADD_FAILURE() << "opened a cable named \"" << name << "\"";
    } catch (const LinkError& error) {
      EXPECT_EQ(error.errorNumber(), EINVAL) << name;
    }
  }
}

}  // namespace
