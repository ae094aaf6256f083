#include "fast/send_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "fast/sequence.h"

namespace {

using namespace std::chrono_literals;

// A sending at `at` that arrives 10 ms later, is expected back 90 ms after that and is due by 100 ms.
SendWindow::Timing SentAt(Instant at) { return {.arrives = at + 10ms, .expected = at + 100ms, .deadline = at + 100ms}; }

// A window with `count` frames sent one millisecond apart from 0 on.
struct Sent {
  explicit Sent(std::size_t count, std::size_t skip = 0) {
    for (std::size_t i = 0; i < skip; ++i) {
      window.Sent(window.Add(Channel::Transfer, {.offset = 0, .bytes = "skipped"}), {});
      window.Acknowledge(static_cast<std::uint8_t>(i + 1), 0, {});
    }
    window.TakeLateness();
    for (std::size_t i = 0; i < count; ++i) {
      window.Sent(window.Add(Channel::Transfer, {.offset = 0, .bytes = "frame" + std::to_string(i)}), SentAt(Instant(std::chrono::milliseconds(i))));
    }
  }
  // Sends again, at 1 s, what is due.
  std::vector<std::uint8_t> Due() {
    std::vector<std::uint8_t> due;
    while (SendWindow::Frame* frame = window.NextResend(Channel::Transfer)) {
      due.push_back(frame->seq);
      window.Sent(*frame, SentAt(Instant(1s)));
    }
    return due;
  }
  SendWindow window;
};

constexpr Instant kSoon(50ms);

TEST(SendWindow, ACumulativeAcknowledgementFreesTheFramesBeforeIt) {
  Sent s(4);
  EXPECT_EQ(s.window.unackedBytes(), 4 * 6u);
  EXPECT_EQ(s.window.Acknowledge(2, 0, kSoon), 0u);
  EXPECT_EQ(s.window.unackedBytes(), 2 * 6u);
  EXPECT_EQ(s.window.Acknowledge(4, 0, kSoon), 0u);
  EXPECT_TRUE(s.window.empty());
}

TEST(SendWindow, AFrameThatArrivedAfterAMissingOneSendsTheMissingOneAgainOnce) {
  Sent s(4);
  // Frame 0 missing, 1 and 2 arrived: 0 is lost; 3 was sent after the latest one known to have
  // arrived and may still be on its way.
  EXPECT_EQ(s.window.Acknowledge(0, 0b11, kSoon), 1u);
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{0});
  EXPECT_EQ(s.window.Acknowledge(0, 0b11, kSoon), 0u);
  EXPECT_TRUE(s.Due().empty());
}

TEST(SendWindow, WorksAcrossTheWrapOfTheSequenceNumbers) {
  Sent s(6, 253);
  EXPECT_EQ(s.window.Acknowledge(254, 0b1, kSoon), 1u);  // 253 acknowledged, 255 arrived, 254 lost
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{254});
  EXPECT_EQ(s.window.Acknowledge(3, 0, kSoon), 0u);
  EXPECT_TRUE(s.window.empty());
}

TEST(SendWindow, IgnoresAnAcknowledgementOfFramesNeverSent) {
  Sent s(3);
  EXPECT_EQ(s.window.Acknowledge(200, 0xFFFF, kSoon), 0u);
  EXPECT_EQ(s.window.unackedBytes(), 3 * 6u);
}

// Bits of `received` that name frames never sent (or already acknowledged) are passed over one by
// one; the acknowledgement and the other bits still count.
TEST(SendWindow, ReceivedBitsOfFramesNeverSentAreIgnoredOneByOne) {
  Sent s(3);
  // Frame 0 acknowledged; bit 0: frame 2 arrived; bits 5 and 15: frames 7 and 17, never sent.
  EXPECT_EQ(s.window.Acknowledge(1, 0b1000'0000'0010'0001, kSoon), 1u);
  EXPECT_EQ(s.window.unackedBytes(), 6u);
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{1});
}

TEST(SendWindow, ADamagedFrameIsSentAgainUnlessAlreadyAcknowledged) {
  Sent s(3);
  EXPECT_TRUE(s.window.Damaged(1));
  EXPECT_FALSE(s.window.Damaged(1));
  s.window.Acknowledge(1, 0b1, kSoon);
  EXPECT_FALSE(s.window.Damaged(2));
  EXPECT_FALSE(s.window.Damaged(9));
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{1});
}

TEST(SendWindow, ALateAcknowledgementSendsAgainAtItsDeadline) {
  Sent s(3);
  EXPECT_EQ(s.window.NextDeadline(), Instant(100ms));
  EXPECT_EQ(s.window.Expire(Instant(100ms) + 500us), 1u);
  EXPECT_EQ(s.window.NextDeadline(), Instant(101ms));
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{0});
}

TEST(SendWindow, RoomIsCountedInBytesAndFrames) {
  SendWindow window;
  EXPECT_TRUE(window.HasRoom(100, 100));
  window.Sent(window.Add(Channel::Chat, {.offset = 0, .bytes = std::string(60, 'x')}), {});
  EXPECT_FALSE(window.HasRoom(41, 100));
  EXPECT_TRUE(window.HasRoom(40, 100));
  for (std::size_t i = 1; i < kMaxFramesInFlight; ++i) window.Sent(window.Add(Channel::Chat, {.offset = 0, .bytes = "x"}), {});
  EXPECT_FALSE(window.HasRoom(1, 100000));
}

TEST(SendWindow, AShortenedFrameKeepsItsNumberAndGivesBackTheRest) {
  SendWindow window;
  SendWindow::Frame& frame = window.Add(Channel::Transfer, {.offset = 100, .bytes = "abcdefgh"});
  EXPECT_EQ(window.Shorten(frame, 3), (StreamPiece{.offset = 103, .bytes = "defgh"}));
  EXPECT_EQ(frame.piece, (StreamPiece{.offset = 100, .bytes = "abc"}));
  EXPECT_EQ(window.unackedBytes(), 3u);
  EXPECT_TRUE(window.Shorten(frame, 3).bytes.empty());
  EXPECT_EQ(frame.seq, 0);
}

// Only an acknowledgement that surely answers a first sending tells how late acknowledgements come.
TEST(SendWindow, MeasuresLatenessOnlyOnAcknowledgementsOfFirstSendings) {
  Sent s(3);
  EXPECT_FALSE(s.window.TakeLateness());
  s.window.Acknowledge(1, 0, Instant(130ms));
  EXPECT_EQ(s.window.TakeLateness(), 30ms);
  EXPECT_FALSE(s.window.TakeLateness());
  s.window.Expire(Instant(200ms));
  EXPECT_EQ(s.Due(), (std::vector<std::uint8_t>{1, 2}));
  // Before the second sending of frame 1 can have arrived: it answers the first.
  s.window.Acknowledge(2, 0, Instant(1s + 5ms));
  EXPECT_EQ(s.window.TakeLateness(), 1s + 5ms - 101ms);
  // Later it may answer either.
  s.window.Acknowledge(3, 0, Instant(1s + 20ms));
  EXPECT_FALSE(s.window.TakeLateness());
}

}  // namespace
