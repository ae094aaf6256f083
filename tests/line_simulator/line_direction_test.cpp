/*
 * Drives one direction of the line on a clock that is only a number: a test picks settings, calls
 * Take at chosen moments and compares what Drain returns with times worked out by hand. Expected
 * moments can therefore be exact to the nanosecond. The damage tests compare sent and received
 * text position by position and check the counters against the result; their seeds are fixed, so a
 * run can be repeated. Parameterised suites cover pairs of rates, cuts of the cable and lengths of
 * bursts.
 */
#include "tests/line_simulator/line_direction.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <utility>
#include <ostream>
#include <vector>

namespace {

constexpr std::int64_t kMs = 1'000'000;
// The exact value is 173611.1; the fraction is dropped.
constexpr std::int64_t kCharacter57600 = 173'611;  // 10 bits at 57600 baud, in nanoseconds

struct Batch {
  std::int64_t at;
  std::string bytes;
  bool operator==(const Batch&) const = default;
};

// Everything still on the line, in the batches the reader would get, each at its moment.
std::vector<Batch> Drain(LineDirection& line) {
  std::vector<Batch> batches;
  // Each round jumps straight to the next hand-over time, so characters that share a moment come
  // out as one batch. Release removes at least the front character, which is what ends the loop.
  // While the line is cut the batches are empty.
  while (const auto at = line.NextHandOver()) {
    line.Release(*at);
    batches.push_back({*at, line.Due()});
    line.HandedOn(line.Due().size());
  }
  return batches;
}

LineSettings At(int baud) {
  LineSettings settings;
  settings.baud = baud;
  return settings;
}

TEST(LineDirectionTest, CharactersOfOneWriteArriveOneAtATimeEachACharacterTimeLater) {
  LineDirection line(At(57600), 1);
  line.Take(5 * kMs, "8AB");
  EXPECT_EQ(Drain(line), (std::vector<Batch>{{5 * kMs + kCharacter57600, "8"},
                                             {5 * kMs + 2 * kCharacter57600, "A"},
                                             {5 * kMs + 3 * kCharacter57600, "B"}}));
}

TEST(LineDirectionTest, AWriteWhileTheLineIsBusyLeavesAfterTheCharactersBeforeIt) {
  LineDirection line(At(57600), 1);
  line.Take(0, "ab");
  line.Take(kCharacter57600 / 2, "c");
  // "c" is written half a character in, but "a" and "b" hold the line until 2 characters have
  // passed, so it arrives at 3 and not at 1.5.
  EXPECT_EQ(Drain(line).back(), (Batch{3 * kCharacter57600, "c"}));
}

TEST(LineDirectionTest, NothingIsHandedOnBeforeItsTime) {
  LineDirection line(At(57600), 1);
  line.Take(0, "xy");
  line.Release(kCharacter57600 - 1);
  EXPECT_EQ(line.Due(), "");
  // One nanosecond before "y" is due: "x" arrived at 173611, "y" follows at 347222.
  line.Release(2 * kCharacter57600 - 1);
  EXPECT_EQ(line.Due(), "x");
}

TEST(LineDirectionTest, UnpacedEverythingIsDueAtOnce) {
  LineDirection line(At(0), 1);
  line.Take(7, "whole write");
  // At rate 0 a character takes no time, so all of them share the hand-over time 7 and form a
  // single batch.
  EXPECT_EQ(Drain(line), (std::vector<Batch>{{7, "whole write"}}));
}

// A full buffer takes nothing more until the reader has taken a character: crossing alone does
// not free it, the reader's end may still be full.
TEST(LineDirectionTest, HoldsFourKibibytesUntilTheReaderTakesThem) {
  LineDirection line(At(57600), 1);
  // 4095 of 4096 places are taken, "y" fills the last one and "z" is refused. Take checks the room
  // before it changes anything, so the counts below are not disturbed by the throw.
  line.Take(0, std::string(4095, 'x'));
  EXPECT_EQ(line.Room(), 1u);
  line.Take(0, "y");
  EXPECT_EQ(line.Room(), 0u);
  EXPECT_THROW(line.Take(0, "z"), std::logic_error);
  line.Release(kCharacter57600);
  // The released character only moved from onLine_ to due_, and Held() adds up both.
  EXPECT_EQ(line.Room(), 0u);
  line.HandedOn(1);
  EXPECT_EQ(line.Room(), 1u);
}

TEST(LineDirectionTest, BurstsHandOnWhatHasCrossedAtEachTickOfTheTimer) {
  LineSettings settings = At(57600);
  settings.burstNanos = 16 * kMs;
  LineDirection line(settings, 1);
  line.Take(15 * kMs, "abcdefghij");  // the line is busy until 15 ms + 10 characters, past 16 ms
  // 1000000 / 173611 gives 5: "abcde" has crossed by 16 ms, the fifth at about 15.87 ms. "f" would
  // arrive at about 16.04 ms, so it and the rest wait for the tick at 32 ms.
  const std::int64_t crossedBy16 = (16 * kMs - 15 * kMs) / kCharacter57600;
  EXPECT_EQ(Drain(line), (std::vector<Batch>{{16 * kMs, std::string("abcdefghij", crossedBy16)},
                                             {32 * kMs, std::string("abcdefghij").substr(crossedBy16)}}));
}

TEST(LineDirectionTest, ACharacterThatArrivesOnATickGoesWithIt) {
  LineSettings settings = At(0);
  settings.burstNanos = 16 * kMs;
  LineDirection line(settings, 1);
  // Unpaced, the arrival is exactly 32 ms. Rounding up must leave it at the second tick and not
  // push it to 48 ms.
  line.Take(32 * kMs, "t");
  EXPECT_EQ(Drain(line), (std::vector<Batch>{{32 * kMs, "t"}}));
}

TEST(LineDirectionTest, AStallPausesTheLineBeforeTheNextCharacter) {
  LineSettings settings = At(57600);
  settings.stallNanos = 50 * kMs;
  settings.stallShare = 1;
  LineDirection line(settings, 1);
  line.Take(0, "ab");
  // With share 1 a pause follows each character: "b" starts only after the character time of "a"
  // and 50 ms, then needs its own character time.
  EXPECT_EQ(Drain(line), (std::vector<Batch>{{kCharacter57600, "a"}, {2 * kCharacter57600 + 50 * kMs, "b"}}));
  // The pause after "b" is counted too, although nothing waits behind it.
  EXPECT_EQ(line.counts().stalls, 2u);
}

struct DamageRun {
  std::string sent;
  std::string received;
  std::vector<std::int64_t> times;
  DirectionCounts counts;
};

// Sends a fixed pattern once through a line with noise and stalls, and keeps both texts, the
// arrival times and the counters, so that each test can check one side of the same kind of run.
DamageRun CrossDamaged(std::uint64_t seed, std::size_t characters) {
  LineSettings settings = At(57600);
  settings.noise = 0.01;
  settings.stallNanos = 2 * kMs;
  settings.stallShare = 0.02;
  // The whole text goes in with one Take at 0, which throws if the buffer is smaller.
  settings.buffer = characters;
  LineDirection line(settings, seed);
  DamageRun run;
  // The cast keeps the low 8 bits; as 37 is odd, any 256 characters in a row contain each byte
  // value once.
  for (std::size_t i = 0; i < characters; ++i) run.sent += static_cast<char>(i * 37);
  line.Take(0, run.sent);
  for (const Batch& batch : Drain(line)) {
    run.received += batch.bytes;
    run.times.push_back(batch.at);
  }
  run.counts = line.counts();
  return run;
}

constexpr std::size_t kMany = 200'000;

TEST(LineDirectionTest, NoiseFlipsOneBitInRoughlyTheGivenShareOfCharacters) {
  const DamageRun run = CrossDamaged(7, kMany);
  // Equal lengths come first: one lost or doubled character would shift the rest and make the
  // comparison by position meaningless.
  ASSERT_EQ(run.received.size(), kMany);
  std::uint64_t damaged = 0;
  for (std::size_t i = 0; i < kMany; ++i) {
    const auto difference = static_cast<unsigned char>(run.sent[i] ^ run.received[i]);
    // Zero or one differing bit is allowed, since noise flips a single bit and leaves most
    // characters alone.
    ASSERT_LE(std::popcount(difference), 1) << "character " << i;
    damaged += difference != 0 ? 1 : 0;
  }
  EXPECT_EQ(damaged, run.counts.bitsFlipped);
  // About 2000 of 200000 are expected, and 200 either way is accepted. The spread of such a count
  // is about 44, so the margin does not hang on a lucky seed.
  EXPECT_NEAR(static_cast<double>(damaged), kMany * 0.01, kMany * 0.01 * 0.1);
}

TEST(LineDirectionTest, StallsFollowRoughlyTheGivenShareOfCharacters) {
  const DamageRun run = CrossDamaged(7, kMany);
  std::uint64_t pauses = 0;
  // The line is never idle, as all was written at 0, so neighbours are exactly one character apart
  // unless a pause of 2 ms lies between them.
  for (std::size_t i = 1; i < run.times.size(); ++i) pauses += run.times[i] - run.times[i - 1] > kCharacter57600;
  // A pause drawn after the last character delays nothing.
  EXPECT_TRUE(pauses == run.counts.stalls || pauses + 1 == run.counts.stalls) << pauses;
  // About 4000 pauses are expected, give or take 400.
  EXPECT_NEAR(static_cast<double>(run.counts.stalls), kMany * 0.02, kMany * 0.02 * 0.1);
}

TEST(LineDirectionTest, TheSameSeedDamagesTheSameCharactersAndAnotherSeedOthers) {
  const DamageRun first = CrossDamaged(42, 20'000);
  const DamageRun again = CrossDamaged(42, 20'000);
  const DamageRun other = CrossDamaged(43, 20'000);
  EXPECT_EQ(first.received, again.received);
  EXPECT_EQ(first.times, again.times);
  EXPECT_NE(first.received, other.received);
  // Noise does not touch the timing; the times differ because the stalls fall after other
  // characters.
  EXPECT_NE(first.times, other.times);
}

TEST(LineDirectionTest, WithoutNoiseEveryCharacterCrossesUnchanged) {
  LineDirection line(At(57600), 3);
  std::string all;
  // The counter is an int because an 8-bit one could not reach 256 and the loop would not end.
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  line.Take(0, all);
  std::string received;
  for (const Batch& batch : Drain(line)) received += batch.bytes;
  EXPECT_EQ(received, all);
}

// The writer's program sets its rate; what it writes afterwards crosses at that rate, what was on
// the line before keeps its time.
TEST(LineDirectionTest, EachWriteCrossesAtTheRateTheWriterHasSet) {
  // Exactly 86805.6, with the fraction dropped. The expected moments below add this value once for
  // each character, so they rely on rounding per character: two take 173610 ns, not 173611.
  constexpr std::int64_t kCharacter115200 = 86'805;
  constexpr std::int64_t kCharacter9600 = 1'041'666;
  LineDirection line(At(57600), 1);
  line.Take(0, "a");
  line.FollowRates(115200, 115200);
  line.Take(0, "bc");
  line.FollowRates(9600, 9600);
  line.Take(0, "d");
  // Each write waits for the one before, whatever the rate: "d" ends at 173611 + 173610 + 1041666
  // = 1388887 ns.
  EXPECT_EQ(Drain(line), (std::vector<Batch>{{kCharacter57600, "a"},
                                             {kCharacter57600 + kCharacter115200, "b"},
                                             {kCharacter57600 + 2 * kCharacter115200, "c"},
                                             {kCharacter57600 + 2 * kCharacter115200 + kCharacter9600, "d"}}));
}

struct RatePair {
  int sender;
  int receiver;
  int maxClean;  // 0: any rate is clean
  bool garbled;
};

void PrintTo(const RatePair& rates, std::ostream* out) {
  *out << rates.sender << " to " << rates.receiver << " on a cable clean up to " << rates.maxClean;
}

class LineRatesTest : public testing::TestWithParam<RatePair> {};

// What a receiver out of step reads is never what was sent, whatever the byte; two ends in step read
// every byte as sent, unless the cable cannot carry their rate.
TEST_P(LineRatesTest, CharactersArriveAsSentOnlyWhenBothEndsAgreeOnACleanRate) {
  LineSettings settings = At(57600);
  settings.maxCleanBaud = GetParam().maxClean;
  LineDirection line(settings, 5);
  // Replaces the 57600 baud the line was built with, so only the pair under test decides the
  // result.
  line.FollowRates(GetParam().sender, GetParam().receiver);
  std::string all;
  for (int byte = 0; byte < 256; ++byte) all += static_cast<char>(byte);
  line.Take(0, all);
  std::string received;
  for (const Batch& batch : Drain(line)) received += batch.bytes;
  ASSERT_EQ(received.size(), all.size());
  std::size_t unchanged = 0;
  for (std::size_t i = 0; i < all.size(); ++i) unchanged += received[i] == all[i] ? 1 : 0;
  // Not one byte may survive garbling, because the mask is drawn from 1 to 255. A mask of 0 would
  // show up here as an unchanged character.
  EXPECT_EQ(unchanged, GetParam().garbled ? 0u : all.size());
  EXPECT_EQ(line.counts().garbled, GetParam().garbled ? all.size() : 0u);
}

// The rates differ in both directions, sender faster and sender slower. The last three rows test
// the limit: 230400 itself is still clean, 250000 and 460800 are above it and arrive garbled
// although both ends agree.
INSTANTIATE_TEST_SUITE_P(Rates, LineRatesTest,
                         testing::Values(RatePair{115200, 115200, 0, false}, RatePair{115200, 57600, 0, true},
                                         RatePair{9600, 115200, 0, true}, RatePair{230400, 230400, 230400, false},
                                         RatePair{460800, 460800, 230400, true},
                                         RatePair{250000, 250000, 230400, true}));

TEST(LineDirectionTest, OnceTheRatesAgreeAgainCharactersCrossUnchanged) {
  LineDirection line(At(57600), 1);
  line.FollowRates(115200, 57600);
  line.Take(0, "xyz");
  line.FollowRates(115200, 115200);
  line.Take(0, "abc");
  std::string received;
  for (const Batch& batch : Drain(line)) received += batch.bytes;
  // Garbling is decided when a character is taken, so the later agreement does not repair "xyz".
  // Only the text after those three must be exact.
  EXPECT_EQ(received.substr(3), "abc");
  EXPECT_EQ(line.counts().garbled, 3u);
}

}  // namespace

namespace {

// "ab" written at 0, "cd" at 10 ms, "ef" at 20 ms, each character 0.17 ms on the line; the cable
// cut from `cutAt` until `joinAt`.
struct CutCase {
  const char* name;
  std::int64_t cutAt;
  // Negative when the cable stays cut to the end.
  std::int64_t joinAt;
  std::string received;
  std::uint64_t cut;
};

void PrintTo(const CutCase& cut, std::ostream* out) { *out << cut.name; }

class LineCutTest : public testing::TestWithParam<CutCase> {};

TEST_P(LineCutTest, LosesExactlyWhatWouldHaveArrivedWhileCut) {
  const CutCase& cut = GetParam();
  struct Event {
    std::int64_t at;
    std::string write;  // empty: the cable is cut or joined
    bool cutting;
  };
  std::vector<Event> events{{0, "ab", false}, {10 * kMs, "cd", false}, {20 * kMs, "ef", false},
                            {cut.cutAt, "", true}};
  if (cut.joinAt >= 0) events.push_back({cut.joinAt, "", false});
  // The cut and the join were appended after the writes; sorting puts them at their place in time,
  // so the loop can move forward only.
  std::stable_sort(events.begin(), events.end(), [](const Event& a, const Event& b) { return a.at < b.at; });

  LineDirection line(At(57600), 1);
  std::string received;
  for (const Event& event : events) {
    // The reader takes what has arrived before the event happens, so a character is judged by the
    // state of the cable at its own arrival.
    line.Release(event.at);
    received += line.Due();
    line.HandedOn(line.Due().size());
    if (event.write.empty()) {
      line.SetCut(event.cutting, event.at);
    } else {
      line.Take(event.at, event.write);
    }
  }
  // Handles what is still crossing after the last event. If the cable was never joined, this drops
  // it and adds nothing.
  for (const Batch& batch : Drain(line)) received += batch.bytes;
  EXPECT_EQ(received, cut.received);
  EXPECT_EQ(line.counts().cut, cut.cut);
  EXPECT_EQ(line.counts().carried, cut.received.size());
  // All six are counted when taken: the writer sends into a cut cable as well.
  EXPECT_EQ(line.counts().characters, 6u);
}

// A cut at 1.5 characters falls between the arrival of "a" at 1 and "b" at 2, so "b", "c" and "d"
// are lost. In the third row the join falls between "c" and "d" in the same way, so only "c" is
// lost.
INSTANTIATE_TEST_SUITE_P(
    Cuts, LineCutTest,
    testing::Values(CutCase{"between the writes", 5 * kMs, 15 * kMs, "abef", 2},
                    CutCase{"while the first write crosses", kCharacter57600 * 3 / 2, 15 * kMs, "aef", 3},
                    CutCase{"joined while the second write crosses", 5 * kMs, 10 * kMs + kCharacter57600 * 3 / 2,
                            "abdef", 1},
                    CutCase{"never joined", 5 * kMs, -1, "ab", 4}));

TEST(LineDirectionTest, WhatHasCrossedAndWaitsForAReaderThatWentIsForgotten) {
  LineDirection line(At(0), 1);
  line.Take(0, "stale");
  // Moves "stale" from the line to Due(), the only part that ForgetDue drops.
  line.Release(0);
  line.ForgetDue();
  line.Take(1, "new");
  EXPECT_EQ(Drain(line), (std::vector<Batch>{{1, "new"}}));
  // The five forgotten characters are counted as cut, as if they had arrived at a pulled cable.
  EXPECT_EQ(line.counts().cut, 5u);
}

// A slip at chance 1 loses or doubles every character; the same seed slips them the same way.
TEST(LineDirectionTest, SlipsLoseOrDoubleEachCharacterAsTheSeedDraws) {
  LineSettings settings = At(0);
  settings.slip = 1;
  const std::string sent = "0123456789abcdefghijklmnopqrstuvwxyz";
  const auto cross = [&](std::uint64_t seed) {
    LineDirection line(settings, seed);
    line.Take(0, sent);
    std::string received;
    for (const Batch& batch : Drain(line)) received += batch.bytes;
    // EXPECT and not ASSERT, because a failing ASSERT returns without a value and this lambda
    // returns a string.
    EXPECT_EQ(line.counts().slippedLost + line.counts().slippedDoubled, sent.size());
    EXPECT_EQ(received.size(), 2 * line.counts().slippedDoubled);
    return received;
  };
  const std::string received = cross(11);
  std::string doubledInOrder;
  for (const char byte : sent) {
    // The characters in `sent` are all different, so finding one in the received text means that
    // it was doubled and not lost.
    if (received.find(byte) != std::string::npos) doubledInOrder += std::string(2, byte);
  }
  EXPECT_EQ(received, doubledInOrder);
  EXPECT_FALSE(received.empty());
  // Together with the line above, this shows that the seed drew both kinds: some characters came
  // through and some were lost.
  EXPECT_LT(received.size(), 2 * sent.size());
  EXPECT_EQ(cross(11), received);
  EXPECT_NE(cross(12), received);
}

class DamageBurstTest : public testing::TestWithParam<std::size_t> {};

// Every burst damages exactly its length of characters in a row, one bit each; a burst cut short
// by the end of the characters is left out.
TEST_P(DamageBurstTest, FlipsOneBitInEachOfTheNextNCharacters) {
  const std::size_t length = GetParam();
  LineSettings settings = At(0);
  settings.damageBurst = length;
  settings.damageShare = 0.001;
  // Large enough for a single Take of the whole text.
  settings.buffer = kMany;
  LineDirection line(settings, 9);
  std::string sent;
  for (std::size_t i = 0; i < kMany; ++i) sent += static_cast<char>(i * 37);
  line.Take(0, sent);
  std::string received;
  for (const Batch& batch : Drain(line)) received += batch.bytes;
  ASSERT_EQ(received.size(), sent.size());
  std::vector<std::size_t> bursts;
  std::size_t inRow = 0;
  std::uint64_t damaged = 0;
  for (std::size_t i = 0; i < kMany; ++i) {
    const auto difference = static_cast<unsigned char>(sent[i] ^ received[i]);
    ASSERT_LE(std::popcount(difference), 1) << "character " << i;
    damaged += difference != 0 ? 1 : 0;
    if (difference != 0) {
      ++inRow;
    } else if (inRow > 0) {
      // A run is stored when the first undamaged character ends it, and the count starts again at
      // 0. A run that reaches the end of the text is never stored.
      bursts.push_back(std::exchange(inRow, 0));
    }
  }
  EXPECT_EQ(damaged, line.counts().bitsFlipped);
  // A burst starts after about 1000 undamaged characters on average, so even with length 64 some
  // 188 fit into 200000. The check keeps the loop below from passing on an empty list.
  EXPECT_GT(bursts.size(), 50u);
  // Exact equality works because the character on which a burst is drawn stays undamaged, so
  // neighbouring bursts cannot merge into a longer run.
  for (const std::size_t burst : bursts) EXPECT_EQ(burst, length);
}

INSTANTIATE_TEST_SUITE_P(Lengths, DamageBurstTest, testing::Values(1, 7, 64));

}  // namespace
