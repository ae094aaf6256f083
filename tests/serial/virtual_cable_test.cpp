/*
 * Exercises VirtualCable, which joins two ends through a rendezvous folder and reports the other
 * end's presence as CTS. The fixture holds two ends of one cable, each with a NoticeLog of the
 * packets and CTS changes it was told of. The end that opens second knows of its peer at once,
 * while the first learns of it only when its events are pumped. Most tests therefore open both,
 * pump until the first end's CTS is high, and only then write.
 */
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
  // Closing comes first because the members are destroyed only after this body, when the folder
  // would already be gone.
  ~VirtualCableTest() override {
    a_.cable.Close();
    b_.cable.Close();
    std::filesystem::remove_all(dir_);
  }

  // A baud of 0 leaves writes unpaced, so nothing waits on a simulated line unless a test sets a
  // rate.
  VirtualCable::Options Cable(const std::string& name = "deneme") const {
    return {.name = name, .baud = 0, .directory = dir_.string()};
  }

  struct End {
    // The log is built on the cable, so the cable has to be declared before it and outlives it.
    explicit End(VirtualCable::Options options) : cable(std::move(options)), log(cable) {}
    VirtualCable cable;
    NoticeLog log;
  };

  // Has to precede both ends: their initializers call Cable(), which reads this path. The
  // constructor only names the folder, and opening a cable creates it.
  std::filesystem::path dir_;
  End a_{Cable()};
  End b_{Cable()};
};

TEST_F(VirtualCableTest, EachEndSeesTheOtherWhicheverOpensFirst) {
  for (const bool aFirst : {true, false}) {
    End& first = aFirst ? a_ : b_;
    End& second = aFirst ? b_ : a_;
    EXPECT_TRUE(first.cable.Open());
    EXPECT_FALSE(first.cable.CtsHigh());
    EXPECT_TRUE(second.cable.Open());
    EXPECT_TRUE(second.cable.CtsHigh());  // the first end is there already: no notice needed
    ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return first.cable.CtsHigh(); }));
    EXPECT_EQ(first.log.ctsSeen, std::vector<bool>{true});
    EXPECT_TRUE(second.log.ctsSeen.empty());

    first.cable.Close();
    second.cable.Close();
    // The second pass compares the whole list of notices again, so those of the first pass must
    // not remain.
    a_.log.ctsSeen.clear();
    b_.log.ctsSeen.clear();
  }
}

TEST_F(VirtualCableTest, BytesCrossBothWaysOneWriteAtATime) {
  EXPECT_TRUE(a_.cable.Open());
  EXPECT_TRUE(b_.cable.Open());
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));

  a_.cable.Write("900F4240");
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return !b_.log.packets.empty(); }));
  // The explicit length keeps the trailing zero byte, at which a plain C string would end.
  b_.cable.Write(std::string("2\xFE\xFD\x00", 4));
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return !a_.log.packets.empty(); }));

  EXPECT_EQ(b_.log.packets, std::vector<std::string>{"900F4240"});
  EXPECT_EQ(a_.log.packets, std::vector<std::string>{std::string("2\xFE\xFD\x00", 4)});
}

// The fast mode writes a whole frame at once: a write of a few KiB arrives whole.
TEST_F(VirtualCableTest, ALongWriteArrivesWhole) {
  EXPECT_TRUE(a_.cable.Open());
  EXPECT_TRUE(b_.cable.Open());
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
  std::string frame(5000, '\0');
  // Since 7 and 256 share no factor, the pattern runs through all 256 byte values before it
  // repeats: index 37 gives 259, stored as 3. Lost or shifted bytes show up in the comparison,
  // which joins all packets because the frame may arrive in several reads.
  for (std::size_t i = 0; i < frame.size(); ++i) frame[i] = static_cast<char>(i * 7);
  a_.cable.Write(frame);
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return b_.log.AllBytes().size() >= frame.size(); }));
  EXPECT_EQ(b_.log.AllBytes(), frame);
}

TEST_F(VirtualCableTest, ARateSetOnTheOpenCableTimesTheWritesThatFollow) {
  EXPECT_TRUE(a_.cable.Open());
  EXPECT_TRUE(b_.cable.Open());
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
  a_.cable.Write("unpaced");
  EXPECT_EQ(a_.cable.Unsent(), 0u);
  // At 1200 baud and ten bits a character, the ten characters below take 100 / 1200 s, about 83
  // ms. The total of 17 awaited later is the 7 unpaced characters plus these 10.
  EXPECT_TRUE(a_.cable.SetLineRate(1200));
  a_.cable.Write("0123456789");
  EXPECT_GE(a_.cable.Unsent(), 9u);  // 83 ms of line; a character may have crossed meanwhile
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return b_.log.AllBytes().size() >= 17; }));
  EXPECT_EQ(b_.log.AllBytes(), "unpaced0123456789");
}

TEST_F(VirtualCableTest, WhatIsWrittenWhileNobodyIsJoinedIsLost) {
  EXPECT_TRUE(a_.cable.Open());
  // No end has joined yet, so this byte must not be kept for later; if it were, b would read "A41"
  // instead of "41".
  a_.cable.Write("A");
  EXPECT_TRUE(b_.cable.Open());
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
  a_.cable.Write("41");
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return !b_.log.packets.empty(); }));
  EXPECT_EQ(b_.log.AllBytes(), "41");
}

TEST_F(VirtualCableTest, AnEndThatClosesDropsTheOthersCtsAndANewEndCanJoin) {
  for (const bool hostLeaves : {false, true}) {
    EXPECT_TRUE(a_.cable.Open());
    EXPECT_TRUE(b_.cable.Open());
    ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
    // a opened first and so is the host. The two passes let the guest leave and then the host,
    // after which the remaining end must be joinable either way.
    End& leaving = hostLeaves ? a_ : b_;
    End& staying = hostLeaves ? b_ : a_;
    // Drops the notice from the join, which the host has received and the guest has not, so that
    // both passes expect the same single false.
    staying.log.ctsSeen.clear();

    leaving.cable.Close();
    ASSERT_TRUE(PumpUntil({&staying.cable}, [&] { return !staying.log.ctsSeen.empty(); }));
    EXPECT_EQ(staying.log.ctsSeen, std::vector<bool>{false});

    End newcomer(Cable());
    EXPECT_TRUE(newcomer.cable.Open());
    ASSERT_TRUE(PumpUntil({&staying.cable, &newcomer.cable}, [&] { return staying.cable.CtsHigh(); }));
    EXPECT_TRUE(newcomer.cable.CtsHigh());
    newcomer.cable.Close();
    staying.cable.Close();
  }
}

TEST_F(VirtualCableTest, ABurstLargerThanTheConnectionHoldsArrivesWholeAndInOrder) {
  EXPECT_TRUE(a_.cable.Open());
  EXPECT_TRUE(b_.cable.Open());
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));
  std::string sent;
  for (int i = 0; i < 5000; ++i) {
    // Each packet is eight characters, 40,000 in total, and the rising number makes a lost or
    // swapped packet visible. Nothing is pumped inside the loop, so neither end handles events
    // until all writes are made.
    const std::string packet = "2" + std::to_string(1000000 + i);
    sent += packet;
    a_.cable.Write(packet);  // far more than the connection takes before the other end reads
  }
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return b_.log.AllBytes().size() >= sent.size(); }));
  EXPECT_TRUE(b_.log.AllBytes() == sent);
}

TEST_F(VirtualCableTest, AGuestWhoseHostIsStillEndingDoesNotSeeItComeBack) {
  // The test itself takes the host's place here, which lets it end the connection without giving
  // up the listening socket, something closing a whole cable would not do.
  const CableRendezvous ending(dir_.string(), "deneme");
  const Result<CableRendezvous::Place> joined = ending.Join();
  ASSERT_TRUE(joined);
  // Refers into joined, which must stay alive for the place and its socket to remain held.
  const CableRendezvous::Place& host = joined.value();
  EXPECT_TRUE(b_.cable.Open());
  ASSERT_TRUE(b_.cable.CtsHigh());
  UniqueFd connection = CableRendezvous::AcceptSameUser(host.socket.get());
  ASSERT_TRUE(connection.valid());

  connection.Reset();  // the connection ends while the host still holds its place and listens
  ASSERT_TRUE(PumpUntil({&b_.cable}, [&] { return !b_.log.ctsSeen.empty(); }));
  EXPECT_EQ(b_.log.ctsSeen, std::vector<bool>{false});
  EXPECT_FALSE(b_.cable.CtsHigh());
}

TEST_F(VirtualCableTest, AKilledProcessDropsTheOthersCts) {
  EXPECT_TRUE(a_.cable.Open());
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  // The child leaves only through _exit or the signal, so the fixture it inherited is never
  // destroyed there and the shared folder is not removed under the parent.
  if (child == 0) {
    VirtualCable other(Cable());
    if (!other.Open()) _exit(1);
    [[maybe_unused]] const auto said = write(ready[1], "j", 1);
    pause();
    _exit(0);
  }
  char joined = 0;
  // Blocks until the child has opened its end, so the pumping below does not start before there is
  // a peer to find.
  ASSERT_EQ(read(ready[0], &joined, 1), 1);
  ASSERT_TRUE(PumpUntil({&a_.cable}, [&] { return a_.cable.CtsHigh(); }));

  // SIGKILL gives the child no chance to run Close. The kernel closes its descriptors, and that
  // alone must bring CTS down at this end.
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  ASSERT_TRUE(PumpUntil({&a_.cable}, [&] { return !a_.cable.CtsHigh(); }));
  EXPECT_EQ(a_.log.ctsSeen, (std::vector<bool>{true, false}));
  close(ready[0]);
  close(ready[1]);
}

TEST_F(VirtualCableTest, AThirdEndIsRefusedAndThePairGoesOnUndisturbed) {
  EXPECT_TRUE(a_.cable.Open());
  EXPECT_TRUE(b_.cable.Open());
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return a_.cable.CtsHigh(); }));

  End third(Cable());
  const Result<void> joined = third.cable.Open();
  ASSERT_FALSE(joined) << "a third end joined";
  EXPECT_EQ(joined.failure().errorNumber, EBUSY);
  EXPECT_EQ(third.cable.FailureText(joined.failure()), "Sanal kablo \"deneme\" açılamadı: iki ucu da başka programlara bağlı.");
  a_.cable.Write("A");
  ASSERT_TRUE(PumpUntil({&a_.cable, &b_.cable}, [&] { return !b_.log.packets.empty(); }));
  EXPECT_TRUE(a_.cable.CtsHigh());
  EXPECT_TRUE(b_.cable.CtsHigh());
  // The single true dates from b's joining. A further entry in either log would mean the refused
  // end had disturbed the pair.
  EXPECT_EQ(a_.log.ctsSeen, std::vector<bool>{true});
  EXPECT_TRUE(b_.log.ctsSeen.empty());
  EXPECT_EQ(b_.log.packets, std::vector<std::string>{"A"});
}

TEST_F(VirtualCableTest, CablesWithOtherNamesDoNotMeet) {
  End elsewhere(Cable("baska"));
  EXPECT_TRUE(a_.cable.Open());
  EXPECT_TRUE(elsewhere.cable.Open());
  // An end that opens second sees its peer without pumping, so a low CTS right after Open already
  // shows that the two did not meet.
  EXPECT_FALSE(elsewhere.cable.CtsHigh());
  EXPECT_FALSE(a_.cable.CtsHigh());
}

TEST_F(VirtualCableTest, ARendezvousFolderOpenToOthersIsRefused) {
  std::filesystem::create_directories(dir_);
  // Set explicitly because the mode given by create_directories depends on the umask. With 0755
  // other users can list and enter the folder, whereas 0700 is required.
  chmod(dir_.c_str(), 0755);
  const Result<void> opened = a_.cable.Open();
  ASSERT_FALSE(opened) << "met in a folder others can enter";
  EXPECT_EQ(opened.failure().errorNumber, EACCES);
  EXPECT_EQ(a_.cable.FailureText(opened.failure()), "Sanal kablo \"deneme\" açılamadı: " + dir_.string() +
                                                        ": klasör yalnızca bu kullanıcıya açık olmalı (sahibi siz, izinleri 0700).");
}

TEST_F(VirtualCableTest, NamesThatCouldLeaveTheFolderAreRefused) {
  // One name is empty, "../x" both starts with a dot and holds a slash, and the last two break one
  // of those rules each. The constructor accepts them all; the refusal comes from Open.
  for (const char* name : {"", "../x", ".gizli", "a/b"}) {
    VirtualCable cable(Cable(name));
    const Result<void> opened = cable.Open();
    ASSERT_FALSE(opened) << "opened a cable named \"" << name << "\"";
    EXPECT_EQ(opened.failure().errorNumber, EINVAL) << name;
    EXPECT_EQ(cable.FailureText(opened.failure()), "Sanal kablo adı geçersiz: \"" + std::string(name) +
                                                       "\" (boş olmamalı, \"/\" içermemeli, \".\" ile başlamamalı, en çok 64 karakter olmalı).");
  }
}

}  // namespace
