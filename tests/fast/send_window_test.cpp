#include "fast/send_window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "fast/sequence.h"

namespace {

using namespace std::chrono_literals;

// A sending at `at` that has left the line and arrived 10 ms later.
SendWindow::Timing SentAt(Instant at) { return {.arrives = at + 10ms}; }

// Time-outs of 90 ms, not backed off.
constexpr ResendTimeout kTimeout{.base = 90ms, .backoffs = 0};

// A window with `count` frames sent one millisecond apart from 0 on.
struct Sent {
  explicit Sent(std::size_t count, std::size_t skip = 0) {
    for (std::size_t i = 0; i < skip; ++i) {
      window.Sent(window.Add(Channel{1}, {.offset = 0, .bytes = "skipped"}), {});
      window.Acknowledge(static_cast<std::uint8_t>(i + 1), 0, {});
    }
    window.TakeConfirmed();
    for (std::size_t i = 0; i < count; ++i) {
      window.Sent(window.Add(Channel{1}, {.offset = 0, .bytes = "frame" + std::to_string(i)}), SentAt(Instant(std::chrono::milliseconds(i))));
    }
  }
  // Sends again, at 1 s, what is due.
  std::vector<std::uint8_t> Due() {
    std::vector<std::uint8_t> due;
    while (SendWindow::Frame* frame = NextResend()) {
      due.push_back(frame->seq);
      window.Sent(*frame, SentAt(Instant(1s)));
    }
    return due;
  }
  // Marks the oldest frame for sending again if it is overdue at `at`.
  bool TimeOut(Instant at) {
    SendWindow::Frame* overdue = window.Expire(at, kTimeout);
    if (overdue != nullptr) window.MarkOverdue(*overdue);
    return overdue != nullptr;
  }
  SendWindow::Frame* NextResend() {
    SendWindow::Frame* lost = window.NextResend(Channel{1}, SendWindow::Resend::Lost);
    return lost != nullptr ? lost : window.NextResend(Channel{1}, SendWindow::Resend::TimedOut);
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
  EXPECT_TRUE(s.window.Damaged(1, kSoon));
  EXPECT_FALSE(s.window.Damaged(1, kSoon));
  s.window.Acknowledge(1, 0b1, kSoon);
  EXPECT_FALSE(s.window.Damaged(2, kSoon));
  EXPECT_FALSE(s.window.Damaged(9, kSoon));
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{1});
}

// Only the oldest frame is timed: the frames after it wait for its acknowledgement, and each time-out
// of the same frame doubles its next one.
TEST(SendWindow, OnlyTheOldestFrameTimesOutAndItsTimeOutDoubles) {
  Sent s(3);
  EXPECT_EQ(s.window.NextDeadline(kTimeout), Instant(100ms));
  s.window.Acknowledge(1, 0, Instant(50ms));
  EXPECT_EQ(s.window.NextDeadline(kTimeout), Instant(101ms));
  EXPECT_FALSE(s.TimeOut(Instant(100ms)));
  EXPECT_TRUE(s.TimeOut(Instant(101ms)));
  EXPECT_FALSE(s.TimeOut(Instant(5s)));
  EXPECT_FALSE(s.window.NextDeadline(kTimeout));
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{1});
  EXPECT_EQ(s.window.NextDeadline(kTimeout), Instant(1s + 10ms + 2 * 90ms));
  ASSERT_TRUE(s.TimeOut(Instant(2s)));
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{1});
  // Counted from the later of the sending and the time-out.
  EXPECT_EQ(s.window.NextDeadline(kTimeout), Instant(2s + 4 * 90ms));
  // At another line rate the doubling starts again.
  s.window.ForgetTimeouts();
  EXPECT_EQ(s.window.NextDeadline(kTimeout), Instant(2s + 90ms));
}

// Past the longest back-off a frame that is never answered still times out only once a time-out:
// a deadline counted from its sending alone would stay in the past, and the timer would wake at once,
// again and again.
TEST(SendWindow, AtTheLongestBackOffEachTimeOutCountsFromTheLast) {
  Sent s(1);
  Instant now(0ms);
  for (int timeout = 0; timeout < 10; ++timeout) {
    const std::optional<Instant> deadline = s.window.NextDeadline(kTimeout);
    ASSERT_TRUE(deadline);
    ASSERT_GT(*deadline, now) << "time-out " << timeout;
    now = *deadline;
    ASSERT_NE(s.window.Expire(now, kTimeout), nullptr);
  }
  EXPECT_EQ(s.window.NextDeadline(kTimeout), now + 64 * 90ms);
}

// Once a frame after the oldest has arrived, the line is not the slow one: the oldest was lost, and
// each time-out of it is the measured one, not backed off, whatever the back-off stands at.
TEST(SendWindow, TheOldestFrameBehindOneThatArrivedIsNotBackedOff) {
  Sent s(3);
  constexpr ResendTimeout kBackedOff{.base = 90ms, .backoffs = 3};
  Instant now(0ms);
  for (int timeout = 0; timeout < 3; ++timeout) {
    const std::optional<Instant> deadline = s.window.NextDeadline(kBackedOff);
    ASSERT_TRUE(deadline);
    now = *deadline;
    ASSERT_NE(s.window.Expire(now, kBackedOff), nullptr);
  }
  EXPECT_EQ(s.window.NextDeadline(kBackedOff), now + 8 * 90ms);
  // Frame 1 arrived: 0 is sent again (at 1 s), and its next time-out is not backed off.
  s.window.Acknowledge(0, 0b1, now);
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{0});
  EXPECT_EQ(s.window.NextDeadline(kBackedOff), now + 90ms);
}

// Frames that arrived while the oldest was lost are acknowledged with it, beyond the span the
// acknowledgements mark: how long they took tells how long it took, not the round trip.
TEST(SendWindow, FramesThatWaitedForALostOneAreNotMeasured) {
  Sent s(3);
  ASSERT_TRUE(s.TimeOut(Instant(100ms)));
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{0});
  s.window.Acknowledge(3, 0, Instant(1100ms));
  const std::optional<SendWindow::Confirmed> confirmed = s.window.TakeConfirmed();
  ASSERT_TRUE(confirmed);
  EXPECT_FALSE(confirmed->roundTrip);
}

// Frames first sent before the parity changed are still sent again when found lost, but their
// losses no longer count toward the frame length, even when a later sending (a repair) is lost too.
TEST(SendWindow, LossesOfFramesFirstSentBeforeARestartAreNotCounted) {
  SendWindow window;
  for (std::uint64_t written = 1; written <= 3; ++written)
    window.Sent(window.Add(Channel{1}, {.offset = 0, .bytes = "frame"}), {.arrives = {}, .writtenThrough = written});
  window.CountLossesOnlyAfter(2);
  EXPECT_FALSE(window.Damaged(1, kSoon));
  EXPECT_EQ(window.Acknowledge(0, 0b1, kSoon), 0u);
  SendWindow::Frame* lost = window.NextResend(Channel{1}, SendWindow::Resend::Lost);
  ASSERT_NE(lost, nullptr);
  window.Sent(*lost, {.arrives = {}, .writtenThrough = 4});
  EXPECT_FALSE(window.Damaged(lost->seq, kSoon));
  EXPECT_TRUE(window.Damaged(2, kSoon));
}

// Coming back from a rate that failed, what was not acknowledged arrived garbled: it is sent again at
// once, and its acknowledgement then answers the new sending.
TEST(SendWindow, BackFromAFailedRateWhatWasNotAcknowledgedIsLost) {
  Sent s(3);
  s.window.Acknowledge(1, 0, Instant(50ms));
  s.window.TakeConfirmed();
  s.window.LoseAll();
  EXPECT_EQ(s.Due(), (std::vector<std::uint8_t>{1, 2}));
  s.window.Acknowledge(3, 0, Instant(1100ms));
  const std::optional<SendWindow::Confirmed> confirmed = s.window.TakeConfirmed();
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->roundTrip, 1100ms - 1010ms);
}

// What the line's clock says is still on the line is not timed out.
TEST(SendWindow, AFrameStillOnTheLineIsNotTimedOut) {
  Sent s(2);
  s.window.FollowClock([](std::uint64_t) { return Instant(3s); });
  EXPECT_EQ(s.window.NextDeadline(kTimeout), Instant(3s + 90ms));
  // A clock that has since run ahead keeps the later time.
  s.window.FollowClock([](std::uint64_t) { return Instant(1s); });
  EXPECT_EQ(s.window.NextDeadline(kTimeout), Instant(3s + 90ms));
}

// Of a frame sent again, a negative acknowledgement while the clock says its latest sending is still
// on the line named an earlier sending. Of a frame sent once it named that sending, which has
// arrived: a clock a little behind the line does not leave the frame to its time-out.
TEST(SendWindow, ANegativeAcknowledgementWhileTheLatestSendingIsOnTheLine) {
  Sent s(2);
  ASSERT_TRUE(s.TimeOut(Instant(100ms)));
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{0});
  s.window.FollowClock([](std::uint64_t) { return Instant(3s); });
  EXPECT_FALSE(s.window.Damaged(0, Instant(2s)));
  EXPECT_TRUE(s.window.Damaged(1, Instant(2s)));
  EXPECT_TRUE(s.window.Damaged(0, Instant(3s)));
  EXPECT_EQ(s.Due(), (std::vector<std::uint8_t>{0, 1}));
}

// The acknowledgement of a frame sent twice may answer its first sending: the frames written between
// its two sendings may still be on their way.
TEST(SendWindow, AFrameSentAgainShowsOnlyWhatCameBeforeItsFirstSending) {
  Sent s(3);
  ASSERT_TRUE(s.TimeOut(Instant(100ms)));
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{0});
  EXPECT_EQ(s.window.Acknowledge(1, 0, Instant(1100ms)), 0u);
  EXPECT_TRUE(s.Due().empty());
  // Frame 2, sent once, arrived: 1 is lost.
  EXPECT_EQ(s.window.Acknowledge(1, 0b1, Instant(1200ms)), 1u);
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{1});
}

// A frame that timed out and then shows as lost is sent again at once, and only then counts as lost.
TEST(SendWindow, ATimedOutFrameFoundLostCountsThen) {
  Sent s(3);
  ASSERT_TRUE(s.TimeOut(Instant(100ms)));
  EXPECT_EQ(s.window.NextResend(Channel{1}, SendWindow::Resend::TimedOut)->seq, 0);
  EXPECT_EQ(s.window.Acknowledge(0, 0b1, Instant(100ms)), 1u);
  EXPECT_EQ(s.window.Acknowledge(0, 0b1, Instant(100ms)), 0u);
  EXPECT_EQ(s.window.NextResend(Channel{1}, SendWindow::Resend::Lost)->seq, 0);
  EXPECT_EQ(s.window.NextResend(Channel{1}, SendWindow::Resend::TimedOut), nullptr);
}

TEST(SendWindow, RoomIsCountedInBytesAndFrames) {
  SendWindow window;
  EXPECT_TRUE(window.HasRoom(100, 100));
  window.Sent(window.Add(Channel{0}, {.offset = 0, .bytes = std::string(60, 'x')}), {});
  EXPECT_FALSE(window.HasRoom(41, 100));
  EXPECT_TRUE(window.HasRoom(40, 100));
  for (std::size_t i = 1; i < kMaxFramesInFlight; ++i) window.Sent(window.Add(Channel{0}, {.offset = 0, .bytes = "x"}), {});
  EXPECT_FALSE(window.HasRoom(1, 100000));
}

TEST(SendWindow, AShortenedFrameKeepsItsNumberAndGivesBackTheRest) {
  SendWindow window;
  SendWindow::Frame& frame = window.Add(Channel{1}, {.offset = 100, .bytes = "abcdefgh"});
  EXPECT_EQ(window.Shorten(frame, 3), (StreamPiece{.offset = 103, .bytes = "defgh"}));
  EXPECT_EQ(frame.piece, (StreamPiece{.offset = 100, .bytes = "abc"}));
  EXPECT_EQ(window.unackedBytes(), 3u);
  EXPECT_TRUE(window.Shorten(frame, 3).bytes.empty());
  EXPECT_EQ(frame.seq, 0);
}

// The round trip runs from when the frame left the line to its acknowledgement, and only frames sent
// once are measured; the line's progress likewise.
TEST(SendWindow, MeasuresOnlyFramesSentOnce) {
  Sent s(3);
  EXPECT_FALSE(s.window.TakeConfirmed());
  s.window.Acknowledge(1, 0, Instant(130ms));
  const std::optional<SendWindow::Confirmed> first = s.window.TakeConfirmed();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->roundTrip, 120ms);
  EXPECT_FALSE(first->early);
  ASSERT_TRUE(s.TimeOut(Instant(200ms)));
  EXPECT_EQ(s.Due(), std::vector<std::uint8_t>{1});
  s.window.Acknowledge(2, 0, Instant(1s + 5ms));
  EXPECT_FALSE(s.window.TakeConfirmed());
  // It may answer the first sending, which left at 11 ms.
  EXPECT_EQ(s.window.TakeRoundTripAtMost(), 1s + 5ms - 11ms);
  s.window.Acknowledge(3, 0, Instant(1s + 20ms));
  const std::optional<SendWindow::Confirmed> third = s.window.TakeConfirmed();
  ASSERT_TRUE(third);
  EXPECT_EQ(third->roundTrip, 1s + 20ms - 12ms);
}

// Of several frames one acknowledgement confirms, the latest sent is measured; one that comes before
// its frame can have arrived shows a line faster than the clock.
TEST(SendWindow, MeasuresTheLatestFrameAnAcknowledgementConfirms) {
  Sent s(3);
  s.window.Acknowledge(3, 0, Instant(11ms) + 500us);
  const std::optional<SendWindow::Confirmed> confirmed = s.window.TakeConfirmed();
  ASSERT_TRUE(confirmed);
  EXPECT_EQ(confirmed->roundTrip, -500us);
  EXPECT_TRUE(confirmed->early);
}

}  // namespace
