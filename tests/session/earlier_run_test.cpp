// What a starting end drops while its peer may still be in an earlier start's fast mode: frames,
// whole or split across reads, a read that opens in the middle of one, pieces of one that come a
// character at a time, and everything until frames have stopped for a while; a legacy peer's first
// packets go on whole once its line has gone quiet, and what follows them at once.
#include "session/earlier_run.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "fast/frame_codec.h"
#include "tests/support/stepped_timers.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

std::string Keepalive(std::uint8_t ack) {
  std::string frame;
  EncodeFrame({.ack = ack}, "", frame);
  return frame;
}

// A file's announcement and its name inside a frame of the earlier start: most of its characters
// read as legacy packets.
std::string FrameWithPackets() {
  std::string frame;
  EncodeFrame({.hasData = true, .channel = {}, .hasNak = false, .seq = 3, .ack = 9, .received = 0, .nak = 0},
              "9000400032notes.t4", frame);
  return frame.substr(frame.find('9'));
}

struct Bytes {
  std::chrono::milliseconds at;
  std::string bytes;

  friend bool operator==(const Bytes&, const Bytes&) = default;
};

void PrintTo(const Bytes& bytes, std::ostream* out) { *out << bytes.at.count() << " ms: " << testing::PrintToString(bytes.bytes); }

// One character a millisecond, from `at` on.
std::vector<Bytes> OneAtATime(std::chrono::milliseconds at, const std::string& bytes) {
  std::vector<Bytes> reads;
  for (const char character : bytes) reads.push_back({at++, std::string(1, character)});
  return reads;
}

std::vector<Bytes> Then(std::vector<Bytes> reads, const std::vector<Bytes>& more) {
  reads.insert(reads.end(), more.begin(), more.end());
  return reads;
}

// The port the run reads, on a clock that moves a millisecond at a time; what reaches the exchange is
// kept with the time it did.
class EarlierRunTest : public testing::Test {
 protected:
  void Read(const Bytes& read) {
    RunUntil(read.at);
    Arrive(read.bytes);
    earlier.OnDataReceived();
  }
  // Bytes that wait on the port while the event loop is busy elsewhere.
  void Arrive(const std::string& bytes) { port += bytes; }
  void RunUntil(std::chrono::milliseconds at) {
    while (timers.Now() < SteadyTime(at)) timers.FireDue(timers.Now() + 1ms);
  }

  SteppedTimers timers;
  std::string port;
  bool offered = false;
  std::vector<Bytes> handedOn;
  EarlierRun earlier{timers,
                     {.readWaiting = [this] { return std::exchange(port, {}); },
                      .offered = [this] { return offered; },
                      .handOn = [this](std::string_view bytes) {
                        handedOn.push_back({std::chrono::duration_cast<std::chrono::milliseconds>(timers.Now().time_since_epoch()),
                                            std::string(bytes)});
                      }}};
};

struct EarlierCase {
  const char* name;
  std::vector<Bytes> reads;
  std::vector<Bytes> handedOn;
};

void PrintTo(const EarlierCase& tested, std::ostream* out) { *out << tested.name; }

class EarlierRunReads : public EarlierRunTest, public testing::WithParamInterface<EarlierCase> {};

TEST_P(EarlierRunReads, HandOnOnlyALegacyPeersPackets) {
  for (const Bytes& read : GetParam().reads) Read(read);
  RunUntil(GetParam().reads.back().at + 5s);
  EXPECT_EQ(handedOn, GetParam().handedOn);
}

const std::string kFrame = Keepalive(7);

INSTANTIATE_TEST_SUITE_P(
    Reads, EarlierRunReads,
    testing::Values(
        EarlierCase{"LegacyStart", {{0ms, "A"}, {200ms, "1Ali"}}, {{100ms, "A"}, {200ms, "1Ali"}}},
        EarlierCase{"OfferFirst", {{0ms, "ZO12076C"}}, {{100ms, "ZO12076C"}}},
        EarlierCase{"StartTokensAndTheOfferInOneRead", {{0ms, "AAZO220F28"}}, {{100ms, "AAZO220F28"}}},
        EarlierCase{"ALegacyStartOneCharacterAtATime", OneAtATime(0ms, "AZO220F28"), {{108ms, "AZO220F28"}}},
        EarlierCase{"APieceOfAFrameThatOpensLikeAPacket",
                    {{0ms, "2" + std::string(22, '\xC3')}, {4ms, "A" + std::string(9, '\xC3')}, {8ms, "A"}},
                    {{108ms, "A"}}},
        EarlierCase{"AFrameThenItsStopAndTheStartToken", {{0ms, kFrame}, {1000ms, "A"}, {1600ms, "A"}}, {{1700ms, "A"}}},
        EarlierCase{"AFrameSplitAcrossReads",
                    {{0ms, "\x05\x33" + kFrame.substr(2)}, {900ms, kFrame.substr(0, 4)}, {1000ms, kFrame.substr(4)},
                     {2400ms, "A"}, {2600ms, "A"}},
                    {{2700ms, "A"}}},
        EarlierCase{"OpensInsideAFrame", {{0ms, "\x05\x33\x44"s}, {4ms, "A\x07\x00"s}, {2000ms, "A"}}, {{2100ms, "A"}}},
        EarlierCase{"PiecesOfALongFrameWithADelimiter",
                    {{0ms, "\x05" + std::string(22, '\xC3')}, {4ms, "0\xC3\x91y\x00\x05"s}, {1000ms, "3ab"},
                     {1600ms, "A"}, {1610ms, "1Ali"}},
                    {{1710ms, "A1Ali"}}},
        EarlierCase{"AFrameAfterTheLegacyStart", {{0ms, "A"}, {200ms, kFrame}, {1000ms, "A"}}, {{100ms, "A"}}},
        EarlierCase{"AFrameOneCharacterAtATime", Then(OneAtATime(0ms, FrameWithPackets()), {{2000ms, "A"}}),
                    {{2100ms, "A"}}},
        EarlierCase{"StartTokensWithoutAPause",
                    {{0ms, std::string(EncodedFrameSize(kMaxFramePayload) + 1, 'A')}, {1000ms, "A"}},
                    {{1100ms, "A"}}}),
    [](const testing::TestParamInfo<EarlierCase>& tested) { return tested.param.name; });

// A busy event loop can leave the rest of a frame waiting on the port when the line's quiet is
// checked: it is read then, and what is held goes with it.
TEST_F(EarlierRunTest, TheRestOfAFrameThatWaitsOnThePortIsReadBeforeHandingOn) {
  const std::string frame = FrameWithPackets();
  Read({0ms, frame.substr(0, 8)});
  Arrive(frame.substr(8));
  RunUntil(1000ms);
  Read({2000ms, "A"});
  RunUntil(3000ms);
  EXPECT_EQ(handedOn, (std::vector<Bytes>{{2100ms, "A"}}));
}

// Once this end has offered, the earlier start's frames and their pieces are still dropped, and a
// fresh accepter's first frame, split across reads, goes on whole for the switch.
TEST_F(EarlierRunTest, AfterTheOfferHandsOnOnlyAFrameThatAcknowledgesNothing) {
  offered = true;
  const std::string fresh = "\0"s + Keepalive(0);  // as the accepter's opening has it
  for (const Bytes& read : std::vector<Bytes>{{0ms, kFrame}, {5ms, "2ab" + std::string(20, '\xC3')}, {10ms, fresh.substr(0, 5)},
                                              {15ms, fresh.substr(5)}})
    Read(read);
  EXPECT_EQ(handedOn, (std::vector<Bytes>{{15ms, fresh}}));
}

}  // namespace
