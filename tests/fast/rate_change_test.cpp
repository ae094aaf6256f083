#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "tests/fast/simulated_pair.h"

namespace {

using namespace std::chrono_literals;
using Outcome = RateReport::Outcome;

constexpr int kStart = 57600;

// An end that starts at 57600 baud and may go up to `highest` (0: it does not change rates).
FastSettings RateSettings(int highest, std::uint32_t tiebreak) {
  FastSettings settings;
  if (highest > 0) {
    settings.lineRate = kStart;
    settings.highestRate = highest;
  }
  settings.rateTiebreak = tiebreak;
  return settings;
}

// A proposes (its tie-break is the larger).
SimulatedPair::Options RatePair(int highestA, int highestB, SimulatedLine::Damage damage = {}) {
  return {.settings = RateSettings(highestA, 2), .damage = damage, .seed = 5, .settingsOfB = RateSettings(highestB, 1)};
}

std::vector<Outcome> Outcomes(const Received& received) {
  std::vector<Outcome> outcomes;
  for (const auto& [report, at] : received.rateReports) outcomes.push_back(report.outcome);
  return outcomes;
}

bool Settled(const SimulatedPair& pair, int rate) {
  return pair.a.session.lineRate() == rate && pair.b.session.lineRate() == rate &&
         !pair.a.received.rateReports.empty() && pair.a.received.rateReports.back().first.outcome == Outcome::Raised &&
         !pair.b.received.rateReports.empty() && pair.b.received.rateReports.back().first.outcome == Outcome::Raised;
}

struct Highest {
  int a;
  int b;
  int agreed;
};

class AgreedRate : public ::testing::TestWithParam<Highest> {};

TEST_P(AgreedRate, IsTheLowerHighestOfTheTwoEnds) {
  SimulatedPair pair(RatePair(GetParam().a, GetParam().b));
  ASSERT_TRUE(pair.RunUntil([&] { return Settled(pair, GetParam().agreed); }, 5s));
  EXPECT_EQ(Outcomes(pair.a.received), std::vector<Outcome>{Outcome::Raised});
  EXPECT_EQ(Outcomes(pair.b.received), std::vector<Outcome>{Outcome::Raised});
  // Each port was set once.
  EXPECT_EQ(pair.a.rates.size(), 1U);
  EXPECT_EQ(pair.b.rates.size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Ends, AgreedRate,
                         ::testing::Values(Highest{921600, 921600, 921600}, Highest{921600, 115200, 115200},
                                           Highest{115200, 921600, 115200}, Highest{250000, 4'000'000, 250000}));

class AcrossTheSwitch : public ::testing::TestWithParam<SimulatedLine::Damage> {};

// Whatever the line loses around the switch, frames in flight at the old rate read at the new one
// included, is sent again: both files arrive whole, each byte once.
TEST_P(AcrossTheSwitch, FilesUnderWayArriveWhole) {
  SimulatedPair pair(RatePair(921600, 921600, GetParam()));
  const std::string fromA = RandomBytes(200'000, 1);
  const std::string fromB = RandomBytes(200'000, 2);
  ASSERT_TRUE(pair.a.Upload(0, fromA));
  ASSERT_TRUE(pair.b.Upload(1, fromB));
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, fromA) && ArrivedIntact(pair.a.received, 1, fromB); }, 60s));
  EXPECT_TRUE(Settled(pair, 921600));
  EXPECT_EQ(pair.a.received.downloads[1].size(), 1U);
  EXPECT_EQ(pair.b.received.downloads[0].size(), 1U);
}

INSTANTIATE_TEST_SUITE_P(Lines, AcrossTheSwitch,
                         ::testing::Values(SimulatedLine::Damage{},
                                           SimulatedLine::Damage{.flippedBitRate = 1e-4, .stallRate = 1e-3, .stall = 5ms},
                                           SimulatedLine::Damage{.uncounted = 64}));

// A line that garbles everything faster than 230400 baud: 921600 and 460800 fail their proof, and
// each time both ends are back at the old rate within two seconds of leaving it; 230400 holds. The
// file sent meanwhile arrives whole.
TEST(RateChange, ARateTheLineDoesNotCarryIsLeftOnBothSidesWithinTwoSeconds) {
  SimulatedPair pair(RatePair(921600, 921600, {.cleanUpTo = 23040}));
  const std::string file = RandomBytes(300'000, 3);
  ASSERT_TRUE(pair.a.Upload(0, file));
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, file); }, 120s));
  EXPECT_TRUE(Settled(pair, 230400));
  const std::vector<Outcome> expected{Outcome::NotCarried, Outcome::NotCarried, Outcome::Raised};
  EXPECT_EQ(Outcomes(pair.a.received), expected);
  EXPECT_EQ(Outcomes(pair.b.received), expected);
  for (const SimulatedEnd* end : {&pair.a, &pair.b}) {
    // Up to 921600, back to 57600, up to 460800, back, up to 230400.
    ASSERT_EQ(end->rates.size(), 5U);
    for (const std::size_t back : {1U, 3U}) {
      EXPECT_EQ(end->rates[back].first, kStart);
      EXPECT_LE(end->rates[back].second - end->rates[back - 1].second, 2s);
    }
  }
}

// A port that cannot take the rate: that end says so and stays, the other finds no proof and comes
// back; the next lower rate is tried.
TEST(RateChange, APortThatRefusesTheRateLeavesBothAtTheOldOne) {
  SimulatedPair::Options options = RatePair(921600, 921600);
  SimulatedPair pair(options);
  pair.b.refusedRates = {921600};
  ASSERT_TRUE(pair.RunUntil([&] { return Settled(pair, 460800); }, 10s));
  EXPECT_EQ(Outcomes(pair.a.received), (std::vector<Outcome>{Outcome::NotCarried, Outcome::Raised}));
  EXPECT_EQ(Outcomes(pair.b.received), (std::vector<Outcome>{Outcome::PortRefused, Outcome::Raised}));
  EXPECT_EQ(pair.b.received.rateReports.front().first.reason, "refused 921600");
}

// On a link that carries every rate and is faster than its rate, the proposer whose port refused
// the rate may propose the next before the answerer, which switched a little later, has left the
// refused one: that proposal still starts the next try.
TEST(RateChange, AProposalWhileTheRefusedRateIsStillBeingProvedStartsTheNextTry) {
  SimulatedPair::Options options = RatePair(921600, 921600, {.carriesEveryRate = true});
  options.lineCharactersPerSecond = 16 * options.settings.charactersPerSecond;
  SimulatedPair pair(options);
  pair.a.refusedRates = {921600};
  ASSERT_TRUE(pair.RunUntil([&] { return Settled(pair, 460800); }, 10s));
  EXPECT_EQ(Outcomes(pair.a.received), (std::vector<Outcome>{Outcome::PortRefused, Outcome::Raised}));
  EXPECT_EQ(Outcomes(pair.b.received), (std::vector<Outcome>{Outcome::NotCarried, Outcome::Raised}));
}

struct Unwilling {
  const char* what;
  int highestA;
  int highestB;
};

void PrintTo(const Unwilling& unwilling, std::ostream* out) { *out << unwilling.what; }

class NoRateChange : public ::testing::TestWithParam<Unwilling> {};

// An end that does not change rates (a version that knows nothing of it skips the messages, as one
// started without a higher rate does) keeps both at the old rate, and the file goes as before.
TEST_P(NoRateChange, LeavesBothAtTheOldRate) {
  SimulatedPair pair(RatePair(GetParam().highestA, GetParam().highestB));
  const std::string file = RandomBytes(20'000, 4);
  ASSERT_TRUE(pair.b.Upload(0, file));
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.a.received, 0, file); }, 30s));
  pair.RunFor(5s);
  EXPECT_TRUE(pair.a.rates.empty());
  EXPECT_TRUE(pair.b.rates.empty());
  EXPECT_TRUE(pair.a.received.rateReports.empty());
  EXPECT_TRUE(pair.b.received.rateReports.empty());
}

INSTANTIATE_TEST_SUITE_P(Ends, NoRateChange,
                         ::testing::Values(Unwilling{"the peer does not offer rates", 921600, 0},
                                           Unwilling{"the proposer does not", 0, 921600},
                                           Unwilling{"neither may go above the start", kStart, kStart}));

// Two ends whose ports have come to run at different rates (here b's port went back by itself) hear
// only garbage; both go back to the starting rate for good, the file sent meanwhile arrives whole,
// and neither takes the other for gone.
TEST(RateChange, EndsThatHearNothingAtTheRaisedRateGoBackToTheStart) {
  SimulatedPair pair(RatePair(921600, 921600));
  ASSERT_TRUE(pair.RunUntil([&] { return Settled(pair, 921600); }, 5s));
  const std::string file = RandomBytes(100'000, 6);
  ASSERT_TRUE(pair.a.Upload(0, file));
  pair.RunFor(100ms);
  ASSERT_EQ(pair.b.SetRate(kStart), "");
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, file); }, 30s));
  for (const SimulatedEnd* end : {&pair.a, &pair.b}) {
    EXPECT_EQ(Outcomes(end->received), (std::vector<Outcome>{Outcome::Raised, Outcome::PeerSilent}));
    EXPECT_EQ(end->session.lineRate(), kStart);
    EXPECT_FALSE(end->received.peerGoneAt);
  }
}

}  // namespace
