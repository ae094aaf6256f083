// The built simulator with two devices opened as programs open them: what is written on one end's
// device comes out of the other's paced and unchanged, and the line's ends behave as a cable's.
#include <poll.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "serial/termios2_rate.h"
#include "tests/faults/simulator_process.h"
#include "tests/line_simulator/simulated_devices.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

namespace {

constexpr auto kCharacterAt1200 = std::chrono::nanoseconds(10'000'000'000 / 1200);

TEST(LineSimulatorProgramTest, BytesCrossOneByOneInTheirCharacterTimesUnchanged) {
  SimulatorProcess simulator(LINE_SIMULATOR_PROGRAM, "--baud 1200");
  ASSERT_TRUE(simulator.AwaitReady()) << simulator.Errors();
  const UniqueFd a = OpenDevice(simulator.Link('a'));
  const UniqueFd b = OpenDevice(simulator.Link('b'));
  ASSERT_TRUE(a.valid() && b.valid());
  ASSERT_TRUE(AwaitTheLine(a, b));

  // Bytes a terminal would act on, if the devices were not raw, among them.
  const std::string sent("8\x00\xff\r\n\x11\x13\x03\x7f" "AB", 11);
  const auto written = Clock::now();
  Write(a, sent);
  const Received received = Read(b, sent.size(), 2s);
  ASSERT_EQ(received.bytes, sent);
  for (std::size_t i = 0; i < sent.size(); ++i) {
    EXPECT_GE(received.at[i] - written, static_cast<long>(i + 1) * kCharacterAt1200) << "byte " << i << " came early";
  }
  EXPECT_LT(received.at.back() - written, static_cast<long>(sent.size()) * kCharacterAt1200 + 1s);

  EXPECT_EQ(simulator.Terminate(), 0);
  const std::string errors = simulator.Errors();
  EXPECT_GT(Count(errors, "a->b", "characters"), static_cast<long>(sent.size())) << errors;  // the markers too
  EXPECT_EQ(Count(errors, "a->b", "bits flipped"), 0) << errors;
  EXPECT_FALSE(fs::exists(fs::symlink_status(simulator.Link('a'))));
  EXPECT_FALSE(fs::exists(fs::symlink_status(simulator.Link('b'))));
}

// The programs set their devices' rates after the simulator has made them at 1200 baud.
TEST(LineSimulatorProgramTest, EachDirectionRunsAtTheRateItsWriterSetAndAMismatchArrivesAsGarbage) {
  constexpr auto kCharacterAt9600 = std::chrono::nanoseconds(10'000'000'000 / 9600);
  SimulatorProcess simulator(LINE_SIMULATOR_PROGRAM, "--baud 1200");
  ASSERT_TRUE(simulator.AwaitReady()) << simulator.Errors();
  const UniqueFd a = OpenDevice(simulator.Link('a'));
  const UniqueFd b = OpenDevice(simulator.Link('b'));
  ASSERT_TRUE(a.valid() && b.valid());
  ASSERT_EQ(SetTermiosRate(a.get(), 9600).readBack, 9600);
  ASSERT_EQ(SetTermiosRate(b.get(), 9600).readBack, 9600);
  ASSERT_TRUE(AwaitTheLine(a, b));

  const std::string sent(40, 'x');
  const auto written = Clock::now();
  Write(a, sent);
  const Received received = Read(b, sent.size(), 2s);
  ASSERT_EQ(received.bytes, sent);
  EXPECT_GE(received.at.back() - written, static_cast<long>(sent.size()) * kCharacterAt9600);
  EXPECT_LT(received.at.back() - written, static_cast<long>(sent.size()) * kCharacterAt1200);

  ASSERT_EQ(SetTermiosRate(b.get(), 4800).readBack, 4800);
  Write(a, "hello");
  const std::string garbage = Read(b, 5, 2s).bytes;
  ASSERT_EQ(garbage.size(), 5u);
  for (std::size_t i = 0; i < garbage.size(); ++i) EXPECT_NE(garbage[i], "hello"[i]) << "character " << i;
  EXPECT_EQ(simulator.Terminate(), 0);
  EXPECT_EQ(Count(simulator.Errors(), "a->b", "garbled"), 5) << simulator.Errors();
}

TEST(LineSimulatorProgramTest, WhatComesBeforeThePeerIsThereIsLostAndALeavingEndHangsUpTheOther) {
  SimulatorProcess simulator(LINE_SIMULATOR_PROGRAM, "--baud 0");
  ASSERT_TRUE(simulator.AwaitReady()) << simulator.Errors();
  UniqueFd a = OpenDevice(simulator.Link('a'));
  ASSERT_TRUE(a.valid());
  Write(a, "early");
  std::this_thread::sleep_for(300ms);  // the simulator looks at a closed end every few milliseconds
  const UniqueFd b = OpenDevice(simulator.Link('b'));
  ASSERT_TRUE(b.valid());
  ASSERT_TRUE(AwaitTheLine(a, b));

  Write(b, "answer");
  EXPECT_EQ(Read(a, 6, 2s).bytes, "answer");
  a.Reset();  // a's program ends; b's sees its line hang up
  pollfd watched{.fd = b.get(), .events = POLLIN, .revents = 0};
  ASSERT_EQ(poll(&watched, 1, 5000), 1);
  EXPECT_NE(watched.revents & POLLHUP, 0);
  EXPECT_EQ(simulator.AwaitEnd(5s), 0);
  const std::string errors = simulator.Errors();
  EXPECT_NE(errors.find("b->a: 6 characters, 0 bits flipped, 0 garbled, 0 stalls, 1 runs, 0 overlaps, 0 lost, 0 slipped, "
                        "0 doubled, 0 cut, 6 carried\n"),
            std::string::npos)
      << errors;
  EXPECT_GE(Count(errors, "a->b", "lost"), 5) << errors;
}

}  // namespace
