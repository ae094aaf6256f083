#include "fast/fast_session.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "fast/agreement.h"
#include "fast/frame_reader.h"
#include "fast/reed_solomon.h"
#include "tests/fast/hand_made_frames.h"
#include "tests/fast/simulated_pair.h"
#include "tests/fast/undetected_error.h"

namespace {

using namespace std::chrono_literals;
using WriteFault = SimulatedLine::WriteFault;

// What a faulty line does to the frames the session writes, one write being one frame.
struct LineFault {
  const char* what;
  SimulatedLine::Damage damage;
  std::function<WriteFault()> fault;  // a fresh fault for each direction
};

WriteFault DropEvery(int n) {
  return [n, count = 0](std::string bytes) mutable {
    return ++count % n == 0 ? std::vector<std::string>{} : std::vector<std::string>{std::move(bytes)};
  };
}

WriteFault DoubleEvery(int n) {
  return [n, count = 0](std::string bytes) mutable {
    if (++count % n == 0) return std::vector<std::string>{bytes, bytes};
    return std::vector<std::string>{std::move(bytes)};
  };
}

// Every third write is held back and goes out after the next one.
WriteFault SwapEveryThird() {
  return [count = 0, held = std::string()](std::string bytes) mutable {
    if (!held.empty()) return std::vector<std::string>{std::move(bytes), std::exchange(held, {})};
    if (++count % 3 == 0) {
      held = std::move(bytes);
      return std::vector<std::string>{};
    }
    return std::vector<std::string>{std::move(bytes)};
  };
}

void PrintTo(const LineFault& fault, std::ostream* out) { *out << fault.what; }

class FaultyLine : public ::testing::TestWithParam<LineFault> {};

// Everything crosses whatever the line does to the frames: files of no, one and many bytes in three
// slots one way and one the other way, nicknames and messages in UTF-8, in order and once each.
TEST_P(FaultyLine, EverythingArrivesWholeInOrderAndOnce) {
  SimulatedPair pair({.settings = {}, .damage = GetParam().damage, .seed = 3});
  if (GetParam().fault) {
    pair.lineToB().SetWriteFault(GetParam().fault());
    pair.lineToA().SetWriteFault(GetParam().fault());
  }
  const std::vector<std::string> toB = {"", "x", RandomBytes(30'000, 4)};
  const std::string toA = RandomBytes(20'000, 5);
  for (int slot = 0; slot < kSlotCount; ++slot) ASSERT_TRUE(pair.a.Upload(slot, toB[static_cast<std::size_t>(slot)]));
  ASSERT_TRUE(pair.b.Upload(1, toA));
  const std::vector<std::string> messages = {"Merhaba", "Привет, dünya 😀", "ğüşıöçĞÜŞİÖÇ €"};
  ASSERT_TRUE(pair.a.session.SendNick("Ayşe 🙂"));
  pair.a.session.SendTyping();
  for (const std::string& message : messages) ASSERT_TRUE(pair.a.session.SendMessage(message));
  ASSERT_TRUE(pair.b.session.SendMessage("Tamam"));

  ASSERT_TRUE(pair.RunUntil(
      [&] {
        return ArrivedIntact(pair.b.received, 0, toB[0]) && ArrivedIntact(pair.b.received, 1, toB[1]) &&
               ArrivedIntact(pair.b.received, 2, toB[2]) && ArrivedIntact(pair.a.received, 1, toA) &&
               pair.b.received.messages.size() == messages.size() && !pair.a.received.messages.empty();
      },
      120s))
      << GetParam().what;
  pair.RunFor(5s);  // nothing more, nothing twice
  EXPECT_EQ(pair.b.received.nicks, std::vector<std::string>{"Ayşe 🙂"});
  EXPECT_EQ(pair.b.received.typingNotices, 1);
  std::vector<std::string> got;
  for (const auto& [text, at] : pair.b.received.messages) got.push_back(text);
  EXPECT_EQ(got, messages);
  ASSERT_EQ(pair.a.received.messages.size(), 1u);
  EXPECT_EQ(pair.a.received.messages[0].first, "Tamam");
  for (const auto& slot : pair.b.received.downloads) EXPECT_EQ(slot.size(), 1u);
  EXPECT_EQ(pair.b.received.downloads[2][0].announcedSize, toB[2].size());
  std::vector<int> finished = pair.a.received.uploadsFinished;
  std::sort(finished.begin(), finished.end());
  EXPECT_EQ(finished, (std::vector<int>{0, 1, 2}));
  EXPECT_FALSE(pair.a.received.peerGoneAt || pair.b.received.peerGoneAt) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(
    Faults, FaultyLine,
    ::testing::Values(LineFault{"clean", {}, {}}, LineFault{"one flipped bit in 300 characters", {.flippedBitRate = 1.0 / 300}, {}},
                      // The first frames, of the longest length, must shrink when they are sent again.
                      LineFault{"one flipped bit in 100 characters", {.flippedBitRate = 0.01}, {}},
                      LineFault{"one character in 2,000 lost or doubled", {.slipRate = 5e-4}, {}},
                      LineFault{"8 characters garbled after 0.1 % of the characters", {.burstRate = 1e-3, .burstLength = 8}, {}},
                      LineFault{"every fifth frame lost", {}, [] { return DropEvery(5); }},
                      LineFault{"every fourth frame doubled", {}, [] { return DoubleEvery(4); }},
                      LineFault{"every third frame late", {}, [] { return SwapEveryThird(); }},
                      LineFault{"stalls of 16 ms after 1 % of the characters", {.stallRate = 0.01, .stall = 16ms}, {}},
                      // Longer than the keepalive period: the line is busy long after the last write.
                      LineFault{"stalls of 1.5 s after 0.02 % of the characters", {.stallRate = 0.0002, .stall = 1500ms}, {}}));

// The ends time their frames by the line's clock and by what the acknowledgements show of the line,
// not by the port's count of unsent bytes alone, which leaves out buffers beyond the driver.
struct LineUnlikeItsRate {
  const char* what;
  SimulatedLine::Damage damage;
  int lineCharactersPerSecond;
  Duration within;  // simulated time for 64 KiB
};

void PrintTo(const LineUnlikeItsRate& line, std::ostream* out) { *out << line.what; }

class LineClock : public ::testing::TestWithParam<LineUnlikeItsRate> {};

TEST_P(LineClock, FramesFollowTheLineAndNoneIsSentAgainForNothing) {
  SimulatedPair pair({.settings = {}, .damage = GetParam().damage, .seed = 5,
                      .lineCharactersPerSecond = GetParam().lineCharactersPerSecond});
  const std::string bytes = RandomBytes(64 * 1024, 8);
  ASSERT_TRUE(pair.a.Upload(0, bytes));
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, bytes); }, GetParam().within))
      << GetParam().what;
  EXPECT_EQ(pair.a.session.counters().framesResent, 0u) << GetParam().what;
}

// 64 KiB take 11.7 s at 57600 baud; 16 ms stalls after 0.2 % of the characters add 2.2 s.
INSTANTIATE_TEST_SUITE_P(
    Lines, LineClock,
    ::testing::Values(
        LineUnlikeItsRate{"stalls, with 12 KiB beyond the port's count", {.stallRate = 0.002, .stall = 16ms, .uncounted = 12 * 1024}, 0, 15s},
        LineUnlikeItsRate{"a line twenty times as fast as its rate, its buffer not counted", {.uncounted = 12 * 1024}, 20 * 5760, 2s},
        // Not paced at all: 64 KiB take 11 ms on the line, and the frames need not wait for each
        // other's acknowledgement.
        LineUnlikeItsRate{"a line a thousand times as fast as its rate", {.uncounted = 12 * 1024}, 1000 * 5760, 10s}));

TEST(FastSession, AFileWhoseBytesChangedUndetectedIsNotIntact) {
  SimulatedPair pair({});
  // One frame of file data changes on the line so that its checks still hold, as a CRC collision
  // would leave it.
  UndetectedError error(500, 0x5A);
  pair.lineToB().SetWriteFault([&](std::string bytes) {
    error.Strike(bytes);
    return std::vector<std::string>{std::move(bytes)};
  });
  const std::string bytes = RandomBytes(20'000, 6);
  ASSERT_TRUE(pair.a.Upload(0, bytes));
  ASSERT_TRUE(pair.RunUntil([&] { return !pair.b.received.downloads[0].empty() && pair.b.received.downloads[0][0].intact.has_value(); }, 30s));
  EXPECT_TRUE(error.struck());
  EXPECT_EQ(pair.b.received.downloads[0][0].intact, false);
  EXPECT_EQ(pair.b.received.downloads[0][0].bytes.size(), bytes.size());
}

TEST(FastSession, AnAnnouncementCarriesItsSizeAndNameAsGiven) {
  SimulatedPair pair({});
  const std::string name = "/home/ayşe/Belgeler/çok büyük dosya 📦.iso";
  StringSource source("kısa");
  ASSERT_TRUE(pair.a.session.StartUpload(2, {std::uint64_t{1} << 40, name}, source));
  ASSERT_FALSE(pair.a.session.StartUpload(2, {1, "ikinci"}, source));
  ASSERT_FALSE(pair.a.session.StartUpload(3, {1, "dördüncü"}, source));
  ASSERT_FALSE(pair.a.session.StartUpload(-1, {1, "eksi"}, source));
  ASSERT_TRUE(pair.RunUntil([&] { return !pair.b.received.downloads[2].empty() && pair.b.received.downloads[2][0].intact.has_value(); }, 10s));
  const Received::Download& download = pair.b.received.downloads[2][0];
  EXPECT_EQ(download.announcedSize, std::uint64_t{1} << 40);
  EXPECT_EQ(download.name, name);
  // The close checks what was sent, whatever the announcement said.
  EXPECT_EQ(download.intact, true);
  EXPECT_EQ(download.bytes, "kısa");
  // The sender's upload is finished once the close's acknowledgement has come back.
  ASSERT_TRUE(pair.RunUntil([&] { return !pair.a.received.uploadsFinished.empty(); }, 10s));
  EXPECT_EQ(pair.a.received.uploadsFinished, std::vector<int>{2});
  EXPECT_FALSE(pair.a.session.UploadBusy(2));
}

// A file half sent when the ends switched goes on in the same slot; its close checks the whole file,
// so a byte that the unchecked legacy exchange changed before the switch still shows.
struct HalfSent {
  const char* what;
  bool changedBeforeSwitch;
};

void PrintTo(const HalfSent& half, std::ostream* out) { *out << half.what; }

class FileUnderWayAtTheSwitch : public ::testing::TestWithParam<HalfSent> {};

TEST_P(FileUnderWayAtTheSwitch, GoesOnAndIsCheckedWhole) {
  SimulatedPair pair({});
  const std::string file = RandomBytes(30'000, 7);
  const std::string before = file.substr(0, 10'000);
  std::string received = before;
  if (GetParam().changedBeforeSwitch) received[500] = static_cast<char>(received[500] ^ 1);
  ASSERT_TRUE(pair.a.ContinueUpload(1, before, file.substr(before.size())));
  ASSERT_TRUE(pair.b.ContinueDownload(1, received));
  ASSERT_FALSE(pair.b.ContinueDownload(1, received));
  ASSERT_TRUE(pair.RunUntil([&] { return pair.b.received.downloads[1][0].intact.has_value(); }, 30s));
  EXPECT_EQ(pair.b.received.downloads[1][0].intact, !GetParam().changedBeforeSwitch) << GetParam().what;
  EXPECT_EQ(pair.b.received.downloads[1][0].bytes.substr(before.size()), file.substr(before.size()));
  EXPECT_EQ(pair.b.received.downloads[1].size(), 1u);  // no announcement
}

INSTANTIATE_TEST_SUITE_P(Switch, FileUnderWayAtTheSwitch,
                         ::testing::Values(HalfSent{"intact", false}, HalfSent{"a byte changed before the switch", true}));

TEST(FastSession, MessagesForASlotNotOpenAreRefusedAndAReannouncedSlotEndsNotIntact) {
  SimulatedPair pair({});
  HandMadeFrames frames;
  pair.b.session.OnBytes(frames.Next(DataMessage{1, "sahipsiz"}), pair.now());
  pair.b.session.OnBytes(frames.Next(CloseMessage{1, {}}), pair.now());
  EXPECT_TRUE(pair.b.received.downloads[1].empty());
  EXPECT_EQ(pair.b.session.counters().messagesRejected, 2u);
  const std::string first = frames.Next(AnnounceMessage{0, {5, "bir"}});
  pair.b.session.OnBytes(first + frames.Next(AnnounceMessage{0, {5, "iki"}}), pair.now());
  ASSERT_EQ(pair.b.received.downloads[0].size(), 2u);
  EXPECT_EQ(pair.b.received.downloads[0][0].intact, false);
  EXPECT_EQ(pair.b.received.downloads[0][1].name, "iki");
}

// A text may hold any bytes: control characters, NUL and bytes that are not UTF-8 cross as sent, one
// message each; what they mean is the receiver's to show.
TEST(FastSession, TextsCrossByteForByte) {
  SimulatedPair pair({});
  const std::vector<std::string> texts = {"satır\r\n[DEBUG] sahte", std::string("nul\0ile", 7), "\xFF\xC0\xAF yarım \xE2\x82"};
  ASSERT_TRUE(pair.a.session.SendNick(texts[0]));
  for (const std::string& text : texts) ASSERT_TRUE(pair.a.session.SendMessage(text));
  ASSERT_TRUE(pair.RunUntil([&] { return pair.b.received.messages.size() == texts.size(); }, 10s));
  EXPECT_EQ(pair.b.received.nicks, std::vector<std::string>{texts[0]});
  std::vector<std::string> got;
  for (const auto& [text, at] : pair.b.received.messages) got.push_back(text);
  EXPECT_EQ(got, texts);
}

// A frame too long for this end: stuffed past the longest frame of its payload limit, it is dropped
// as it grows and goes unanswered; within that length (its zeros stuffed short) but with a payload
// over the limit, its header is believed and the frame asked for again.
struct TooLong {
  const char* what;
  std::string payload;
  bool askedForAgain;
};

void PrintTo(const TooLong& c, std::ostream* out) { *out << c.what; }

class FrameTooLong : public ::testing::TestWithParam<TooLong> {};

TEST_P(FrameTooLong, IsAskedForAgainOnlyWhenItsStuffedLengthFits) {
  SimulatedPair pair({});
  const std::size_t limit = FastSettings{}.maxPayload;
  ASSERT_GT(GetParam().payload.size(), limit);
  std::string frame;
  EncodeFrame({.hasData = true, .channel = kTransferChannel, .seq = 0}, GetParam().payload, frame);
  pair.lineToA().TakeArrived(pair.now() + 1s);  // the opening
  pair.b.session.OnBytes(frame, pair.now());
  bool nak = false;
  FrameReader reader(limit, [&](const DecodedFrame& answer) { nak = nak || (answer.header.hasNak && answer.header.nak == 0); });
  reader.Feed(pair.lineToA().TakeArrived(pair.now() + 2s));
  EXPECT_EQ(nak, GetParam().askedForAgain);
  EXPECT_EQ(pair.b.session.counters().framesDamaged, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Limits, FrameTooLong,
    ::testing::Values(TooLong{"one byte over, stuffed within the longest", std::string(FastSettings{}.maxPayload + 1, '\0'), true},
                      TooLong{"stuffed past the longest", std::string(FastSettings{}.maxPayload + 1, 'p'), false}));

// What the receiver of a file says became of it, while the file is still being sent: a sender whose
// peer promised to tell stops a file the peer cannot store and closes it where it was; it passes
// over a file said to be stored before its close, and everything from a peer that never promised.
struct TellCase {
  const char* what;
  bool promised;
  FileOutcome outcome;
  bool stops;
};

void PrintTo(const TellCase& c, std::ostream* out) { *out << c.what; }

class PeerTellsMidFile : public ::testing::TestWithParam<TellCase> {};

TEST_P(PeerTellsMidFile, OnlyANotStoredFromAPeerThatPromisedStopsTheFile) {
  const TellCase& c = GetParam();
  FastSettings settings;
  settings.peerReportsOutcomes = c.promised;
  SimulatedPair pair({.settings = settings, .damage = {}});
  const std::string bytes = RandomBytes(200'000, 8);
  ASSERT_TRUE(pair.a.Upload(0, bytes));
  const auto& downloads = pair.b.received.downloads[0];
  ASSERT_TRUE(pair.RunUntil([&] { return !downloads.empty() && downloads[0].bytes.size() > 10'000; }, 30s));
  ASSERT_TRUE(pair.b.session.ReportOutcome(0, c.outcome, "dolu"));
  // A peer that never promised to tell has the file finished once it acknowledges the close.
  const auto& finished = pair.a.received.uploadsFinished;
  ASSERT_TRUE(pair.RunUntil([&] { return downloads[0].intact.has_value() && (c.stops || !finished.empty()); }, 60s));
  EXPECT_EQ(downloads[0].bytes.size() < bytes.size(), c.stops);
  EXPECT_EQ(downloads[0].intact, true);  // the close counts what was sent, however much
  EXPECT_FALSE(pair.a.session.UploadBusy(0));
  const std::vector<Received::Outcome> told = {{0, c.outcome, "dolu", true}};
  EXPECT_EQ(pair.a.received.outcomes, c.stops ? told : std::vector<Received::Outcome>{});
  EXPECT_EQ(pair.a.received.uploadsFinished, c.stops ? std::vector<int>{} : std::vector<int>{0});
  EXPECT_EQ(pair.a.session.counters().messagesRejected, c.stops ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, PeerTellsMidFile,
    ::testing::Values(TellCase{"not stored, from a peer that promised", true, FileOutcome::NotStored, true},
                      TellCase{"not stored, from a peer that never promised", false, FileOutcome::NotStored, false},
                      TellCase{"stored before its close", true, FileOutcome::Stored, false}));

// The peer tells in the order the files were closed: an outcome is for the oldest file of its slot
// read to its end, even while a newer one is being sent in the slot, which goes on.
TEST(FastSession, AnOutcomeIsForTheOldestFileOfItsSlotReadToItsEnd) {
  FastSettings settings;
  settings.peerReportsOutcomes = true;
  SimulatedPair pair({.settings = settings, .damage = {}});
  ASSERT_TRUE(pair.a.Upload(0, "kısa"));
  ASSERT_TRUE(pair.RunUntil([&] { return !pair.a.received.uploadsFinished.empty(); }, 10s));
  const std::string second = RandomBytes(100'000, 9);
  ASSERT_TRUE(pair.a.Upload(0, second));
  ASSERT_TRUE(pair.b.session.ReportOutcome(0, FileOutcome::NotStored, "ilki"));
  const auto& downloads = pair.b.received.downloads[0];
  ASSERT_TRUE(pair.RunUntil([&] { return downloads.size() == 2 && downloads[1].intact.has_value(); }, 60s));
  EXPECT_EQ(pair.a.received.outcomes, (std::vector<Received::Outcome>{{0, FileOutcome::NotStored, "ilki", false}}));
  EXPECT_EQ(downloads[1].bytes, second);
}

// Behind at most one frame of file data, whose length follows the line's rate.
class ChatAmongFiles : public ::testing::TestWithParam<int> {};

TEST_P(ChatAmongFiles, AChatMessageOvertakesTheFilesUnderWayWithinHalfASecond) {
  FastSettings settings;
  settings.charactersPerSecond = GetParam() / 10;
  SimulatedPair pair({.settings = settings, .damage = {}, .seed = 1, .lineCharactersPerSecond = 0});
  for (int slot = 0; slot < kSlotCount; ++slot) {
    pair.a.Upload(slot, RandomBytes(20'000, static_cast<std::uint64_t>(slot + 1)));
    pair.b.Upload(slot, RandomBytes(20'000, static_cast<std::uint64_t>(slot + 4)));
  }
  pair.RunFor(2s);
  pair.a.session.SendMessage("Öncelikli");
  ASSERT_TRUE(pair.RunUntil([&] { return !pair.b.received.messages.empty(); }, 500ms)) << GetParam() << " baud";
  for (const auto& slot : pair.b.received.downloads) EXPECT_FALSE(slot[0].intact.has_value());
}

INSTANTIATE_TEST_SUITE_P(Rates, ChatAmongFiles, ::testing::Values(57600, 19200, 9600));

TEST(FastSession, ThePortNeverHoldsMoreThanOneFrameBeyondTheLowWater) {
  SimulatedPair pair({.settings = {}, .damage = {.flippedBitRate = 1e-3}, .seed = 8});
  for (int slot = 0; slot < kSlotCount; ++slot) {
    pair.a.Upload(slot, RandomBytes(10'000, static_cast<std::uint64_t>(slot + 1)));
    pair.b.Upload(slot, RandomBytes(10'000, static_cast<std::uint64_t>(slot + 4)));
  }
  pair.a.session.SendMessage(std::string(kMaxTextBytes, 'm'));
  pair.RunFor(20s);
  const FastSettings settings;
  for (const SimulatedEnd* end : {&pair.a, &pair.b})
    EXPECT_LE(end->mostUnsent(),
              end->session.lowWater() + EncodedFrameSize(settings.peerMaxPayload, ReedSolomon::kMostParity));
}

// The parity of the data frames written on a line, the latest and whether any had some.
struct ParityOnWire {
  explicit ParityOnWire(SimulatedLine& line) {
    line.SetWriteFault([this](std::string write) {
      const DecodedFrame frame = DecodeLineFrame(std::string_view(write).substr(0, write.size() - 1), kMaxFramePayload);
      if (frame.status == DecodedFrame::Status::Good && frame.header.hasData) {
        latest = frame.parity;
        any = any || frame.parity > 0;
      }
      return std::vector<std::string>{std::move(write)};
    });
  }
  std::size_t latest = 0;
  bool any = false;
};

// On a line that damages characters, a chat message's frame goes twice in a row, so that one copy
// lost whole does not leave the message to the next frame's news; the peer takes it once. On a clean
// line it goes once.
TEST(FastSession, AChatFrameGoesTwiceOnADamagedLineAndIsTakenOnce) {
  for (const double damage : {0.0, 1e-3}) {
    SimulatedPair pair({.settings = {}, .damage = {.flippedBitRate = damage}, .seed = 3});
    std::string wire;
    pair.lineToB().SetWriteFault([&wire](std::string write) {
      wire += write;
      return std::vector<std::string>{std::move(write)};
    });
    pair.a.Upload(0, RandomBytes(40'000, 6));
    pair.b.Upload(0, RandomBytes(40'000, 7));
    pair.RunFor(3s);
    const std::size_t before = wire.size();
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(pair.a.session.SendMessage("Merhaba " + std::to_string(i)));
    pair.RunFor(3s);
    ASSERT_EQ(pair.b.received.messages.size(), 5u) << damage;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(pair.b.received.messages[static_cast<std::size_t>(i)].first, "Merhaba " + std::to_string(i));
    std::size_t copies = 0;
    for (std::size_t at = wire.find("Merhaba 0", before); at != std::string::npos; at = wire.find("Merhaba 0", at + 1)) ++copies;
    EXPECT_EQ(copies, damage > 0 ? 2u : 1u) << damage;
  }
}

// With correction the parity follows the damage the receiver reports, and the frames stay long;
// when the damage stops, the parity goes.
TEST(FastSession, TheParityFollowsTheDamageAndTheFramesStayLong) {
  SimulatedPair pair({.settings = {}, .damage = {.flippedBitRate = 1e-3}, .seed = 9});
  ParityOnWire wire(pair.lineToB());
  pair.a.Upload(0, RandomBytes(300'000, 1));
  pair.RunFor(15s);
  EXPECT_GE(wire.latest, 4u);
  EXPECT_LE(wire.latest, 12u);
  EXPECT_GT(pair.a.session.framePayload(), 1000u);
  pair.lineToB().SetDamage({});
  pair.lineToA().SetDamage({});
  pair.RunFor(30s);
  EXPECT_EQ(wire.latest, 0u);
  EXPECT_EQ(pair.a.session.framePayload(), FastSettings{}.peerMaxPayload);
}

// Between ends that correct, what loses a frame whole (its head or delimiter damaged) strikes a frame
// whatever its length: the frames stay long.
TEST(FastSession, FramesLostWholeLeaveTheFramesLong) {
  SimulatedPair pair({.settings = {}, .damage = {}, .seed = 9});
  int longWrites = 0;
  pair.lineToB().SetWriteFault([&longWrites](std::string write) {
    if (write.size() > 1000 && ++longWrites % 4 == 0) return std::vector<std::string>{};
    return std::vector<std::string>{std::move(write)};
  });
  const std::string bytes = RandomBytes(200'000, 1);
  ASSERT_TRUE(pair.a.Upload(0, bytes));
  pair.RunFor(10s);
  EXPECT_EQ(pair.a.session.framePayload(), FastSettings{}.peerMaxPayload);
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, bytes); }, 60s));
}

// Between ends without correction the frames shrink instead, and grow back when the damage stops.
TEST(FastSession, WithoutCorrectionTheFrameLengthFollowsTheDamage) {
  FastSettings settings;
  settings.corrects = false;
  SimulatedPair pair({.settings = settings, .damage = {.flippedBitRate = 1e-3}, .seed = 9});
  pair.a.Upload(0, RandomBytes(200'000, 1));
  pair.RunFor(15s);
  // A frame is lost with any damaged character: the length settles near the square root of
  // overhead / rate, about 130 bytes.
  EXPECT_LT(pair.a.session.framePayload(), 300u);
  pair.lineToB().SetDamage({});
  pair.lineToA().SetDamage({});
  pair.RunFor(30s);
  EXPECT_GT(pair.a.session.framePayload(), 600u);
}

// An end without correction never reports, so its peer never adds parity; it drops the peer's
// reports unread and gets plain frames. Files cross both ways whichever end corrects.
struct Correcting {
  const char* what;
  bool a;
  bool b;
};

void PrintTo(const Correcting& c, std::ostream* out) { *out << c.what; }

class CorrectionAtOneEnd : public ::testing::TestWithParam<Correcting> {};

TEST_P(CorrectionAtOneEnd, AddsParityOnlyTowardAnEndThatReports) {
  FastSettings settingsOfA;
  settingsOfA.corrects = GetParam().a;
  FastSettings settingsOfB;
  settingsOfB.corrects = GetParam().b;
  SimulatedPair pair({.settings = settingsOfA, .damage = {.flippedBitRate = 1e-3}, .seed = 4, .settingsOfB = settingsOfB});
  ParityOnWire toB(pair.lineToB());
  ParityOnWire toA(pair.lineToA());
  const std::string fileToB = RandomBytes(60'000, 2);
  const std::string fileToA = RandomBytes(60'000, 3);
  pair.a.Upload(0, fileToB);
  pair.b.Upload(1, fileToA);
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, fileToB) && ArrivedIntact(pair.a.received, 1, fileToA); }, 60s));
  const bool both = GetParam().a && GetParam().b;
  EXPECT_EQ(toB.any, both);
  EXPECT_EQ(toA.any, both);
  // Toward an end without correction the reports stop after a few.
  const auto reported = [&](const SimulatedEnd& end, bool corrects, bool peerCorrects) {
    const std::uint64_t sent = end.session.counters().reportsSent;
    if (!corrects) return sent == 0;
    return peerCorrects ? sent > 5 : sent > 0 && sent <= 10;
  };
  EXPECT_TRUE(reported(pair.a, GetParam().a, GetParam().b)) << pair.a.session.counters().reportsSent;
  EXPECT_TRUE(reported(pair.b, GetParam().b, GetParam().a)) << pair.b.session.counters().reportsSent;
}

INSTANTIATE_TEST_SUITE_P(Ends, CorrectionAtOneEnd,
                         ::testing::Values(Correcting{"both", true, true}, Correcting{"only the sender of the first file", true, false},
                                           Correcting{"only its receiver", false, true}, Correcting{"neither", false, false}));

// A peer that corrects says so at the opening; toward it the first data frames go with a little
// parity until its reports can come, and on a clean line, which brings none, the parity then goes.
// Toward a peer without correction no frame has any.
class StartParity : public ::testing::TestWithParam<Correcting> {};

TEST_P(StartParity, GoesOnlyTowardAPeerThatCorrectsAndOnlyAtFirst) {
  FastSettings settingsOfB;
  settingsOfB.corrects = GetParam().b;
  SimulatedPair pair({.settings = {}, .damage = {}, .seed = 2, .settingsOfB = settingsOfB});
  ParityOnWire toB(pair.lineToB());
  const std::string file = RandomBytes(60'000, 5);
  pair.a.Upload(0, file);
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, file); }, 60s));
  EXPECT_EQ(toB.any, GetParam().b);
  EXPECT_EQ(toB.latest, 0u);
  EXPECT_EQ(pair.b.session.counters().framesCorrected, 0u);
}

INSTANTIATE_TEST_SUITE_P(Ends, StartParity,
                         ::testing::Values(Correcting{"both", true, true}, Correcting{"only the sender", true, false}));

// Between two ends of version 2 a frame that arrives damaged beyond its parity is put right by a
// repair, far shorter than the frame; toward an end of version 1 none goes, and such frames go again
// whole.
class Repairs : public ::testing::TestWithParam<Correcting> {};

TEST_P(Repairs, GoOnlyBetweenTwoEndsThatRepairAndPutFramesRight) {
  FastSettings settings;
  settings.repairs = GetParam().a;
  FastSettings settingsOfB;
  settingsOfB.repairs = GetParam().b;
  SimulatedPair pair({.settings = settings, .damage = {.flippedBitRate = 1e-2}, .seed = 4, .settingsOfB = settingsOfB});
  const std::string file = RandomBytes(32 * 1024, 8);
  pair.a.Upload(0, file);
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, file); }, 60s));
  const bool both = GetParam().a && GetParam().b;
  EXPECT_EQ(pair.a.session.counters().repairsSent > 0, both);
  EXPECT_EQ(pair.b.session.counters().framesRepaired > 0, both);
  EXPECT_LE(pair.b.session.counters().framesRepaired, pair.a.session.counters().repairsSent);
}

INSTANTIATE_TEST_SUITE_P(Ends, Repairs,
                         ::testing::Values(Correcting{"both", true, true}, Correcting{"only the sender", true, false},
                                           Correcting{"only the receiver", false, true}));

// Damages the twentieth long data frame on its way to B that `chosen` picks, and notes how that frame
// goes again afterwards: r for a repair, w for the frame whole.
class OneLongFrameDamaged {
 public:
  OneLongFrameDamaged(SimulatedPair& pair, std::function<bool(const DecodedFrame&)> chosen,
                      std::function<void(std::string&)> damage)
      : chosen_(std::move(chosen)), damage_(std::move(damage)) {
    pair.lineToB().SetWriteFault([this](std::string write) {
      Watch(write);
      return std::vector<std::string>{std::move(write)};
    });
  }
  OneLongFrameDamaged(const OneLongFrameDamaged&) = delete;
  OneLongFrameDamaged& operator=(const OneLongFrameDamaged&) = delete;

  std::optional<std::uint8_t> seq;
  std::string resent;

 private:
  void Watch(std::string& write) {
    const DecodedFrame frame = DecodeLineFrame(std::string_view(write).substr(0, write.size() - 1), kMaxFramePayload);
    const bool goodData = frame.status == DecodedFrame::Status::Good && frame.header.hasData;
    if (!seq && goodData && write.size() > 1'000 && chosen_(frame) && ++longFrames_ == 20) {
      seq = frame.header.seq;
      damage_(write);
    } else if (seq) {
      if (frame.status == DecodedFrame::Status::Repair && frame.repair.seq == *seq) resent += 'r';
      if (goodData && frame.header.seq == *seq) resent += 'w';
    }
  }

  std::function<bool(const DecodedFrame&)> chosen_;
  std::function<void(std::string&)> damage_;
  int longFrames_ = 0;
};

// A mark damaged into another valid one states a longer frame than came: the frame is read only
// together with the next, so the one acknowledgement that names it damaged also shows it missing
// behind the next. The peer holds it all the same, and a repair puts it right.
TEST(FastSession, AFrameNamedDamagedAsTheNextIsAcknowledgedGoesAgainAsARepair) {
  SimulatedPair pair({.settings = {}, .damage = {.flippedBitRate = 1e-3}, .seed = 6});
  const OneLongFrameDamaged damaged(
      pair, [](const DecodedFrame& frame) { return frame.parity > 0 && frame.parity < 16; },
      [](std::string& write) { write[1] = static_cast<char>(write[1] ^ 0x08); });  // r + 16
  const std::string file = RandomBytes(200'000, 6);
  pair.a.Upload(0, file);
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, file); }, 60s));
  ASSERT_TRUE(damaged.seq.has_value());
  EXPECT_EQ(damaged.resent, "r");
}

struct PlainFrameDamage {
  const char* what;
  std::function<void(std::string&)> damage;
};

void PrintTo(const PlainFrameDamage& damage, std::ostream* out) { *out << damage.what; }

// A frame that went without parity is put right by a repair, far shorter than the frame, however it
// was damaged, if it can be told which frame it was. One that lost or doubled a character arrives one
// off its length, so the repair's parity is read against it with the character put back or taken out
// at each place; one whose header was damaged is unreadable, but alone between two data frames it
// was the one between them. Before, both went again whole.
class PlainFrame : public ::testing::TestWithParam<PlainFrameDamage> {};

TEST_P(PlainFrame, IsPutRightByItsRepair) {
  SimulatedPair pair({.settings = {}, .damage = {}, .seed = 7});
  const OneLongFrameDamaged damaged(pair, [](const DecodedFrame& frame) { return frame.parity == 0; }, GetParam().damage);
  const std::string file = RandomBytes(200'000, 7);
  pair.a.Upload(0, file);
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, file); }, 60s));
  ASSERT_TRUE(damaged.seq.has_value());
  EXPECT_EQ(damaged.resent, "r");
  EXPECT_EQ(pair.b.session.counters().framesRepaired, 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Damage, PlainFrame,
    ::testing::Values(PlainFrameDamage{"a character lost", [](std::string& write) { write.erase(700, 1); }},
                      PlainFrameDamage{"a character doubled", [](std::string& write) { write.insert(700, 1, write[700]); }},
                      // The flags, right after the first code byte: a data frame's are never 0.
                      PlainFrameDamage{"its header damaged", [](std::string& write) { write[1] = static_cast<char>(write[1] ^ 0x40); }}));

// At 1 in 100 without correction, with three files each way and a message every 0.7 s, the oldest
// frame of a full window was lost again and again: the time-outs grew from acknowledgements that had
// waited for it, and from ones that came after it had been sent again, until the messages and files
// stood still for many seconds. Each seed below did so.
class FullWindowOnANoisyLine : public ::testing::TestWithParam<std::uint64_t> {};

TEST_P(FullWindowOnANoisyLine, TheOldestFrameLostAgainAndAgainHoldsNothingUpForLong) {
  FastSettings settings;
  settings.corrects = false;
  SimulatedPair pair({.settings = settings, .damage = {.flippedBitRate = 1e-2}, .seed = GetParam()});
  std::vector<std::string> toB;
  std::vector<std::string> toA;
  for (int slot = 0; slot < kSlotCount; ++slot) {
    toB.push_back(RandomBytes(64 * 1024, GetParam() + static_cast<std::uint64_t>(slot) + 1));
    toA.push_back(RandomBytes(64 * 1024, GetParam() + static_cast<std::uint64_t>(slot) + 11));
    ASSERT_TRUE(pair.a.Upload(slot, toB.back()));
    ASSERT_TRUE(pair.b.Upload(slot, toA.back()));
  }
  for (int i = 0; i < 20; ++i) {
    pair.RunFor(700ms);
    const std::size_t before = pair.b.received.messages.size();
    pair.a.session.SendMessage("Merhaba, dosyalar geliyor mu?");
    ASSERT_TRUE(pair.RunUntil([&] { return pair.b.received.messages.size() > before; }, 10s)) << "message " << i;
  }
  EXPECT_TRUE(pair.RunUntil(
      [&] {
        for (int slot = 0; slot < kSlotCount; ++slot) {
          const auto index = static_cast<std::size_t>(slot);
          if (!ArrivedIntact(pair.b.received, slot, toB[index]) || !ArrivedIntact(pair.a.received, slot, toA[index]))
            return false;
        }
        return true;
      },
      120s));
}

INSTANTIATE_TEST_SUITE_P(Seeds, FullWindowOnANoisyLine, ::testing::Values(1, 3, 4, 8));

// Keepalives every second keep an idle pair together; when one direction falls silent, the end that
// no longer hears its peer says so after the time-out and falls silent itself, and so the other end
// follows one time-out later.
TEST(FastSession, AnIdlePairStaysTogetherAndASilentPeerCountsAsGone) {
  SimulatedPair pair({});
  std::vector<Instant> writes;
  pair.lineToB().SetWriteFault([&](std::string bytes) {
    writes.push_back(pair.now());
    return std::vector<std::string>{std::move(bytes)};
  });
  pair.RunFor(30s);
  EXPECT_FALSE(pair.a.received.peerGoneAt || pair.b.received.peerGoneAt);
  ASSERT_GE(writes.size(), 2u);
  const FastSettings settings;
  for (std::size_t i = 1; i < writes.size(); ++i) EXPECT_LE(writes[i] - writes[i - 1], settings.keepaliveEvery + 2ms);

  const Instant cutAt = pair.now();
  pair.lineToB().Cut();
  pair.RunFor(3 * settings.peerGoneAfter);
  ASSERT_TRUE(pair.b.received.peerGoneAt && pair.a.received.peerGoneAt);
  EXPECT_GE(*pair.b.received.peerGoneAt - cutAt, settings.peerGoneAfter - settings.keepaliveEvery);
  EXPECT_LE(*pair.b.received.peerGoneAt - cutAt, settings.peerGoneAfter + 2ms);
  EXPECT_GE(*pair.a.received.peerGoneAt - *pair.b.received.peerGoneAt, settings.peerGoneAfter - settings.keepaliveEvery);
}

// A farewell reaches the peer ahead of the file data and is acknowledged, so the end that says it
// learns that it may leave the line.
TEST(FastSession, AFarewellReachesThePeerAndIsAcknowledged) {
  SimulatedPair pair({});
  ASSERT_TRUE(pair.a.Upload(0, RandomBytes(100'000, 7)));
  pair.RunFor(200ms);
  pair.a.session.SayFarewell();
  EXPECT_FALSE(pair.a.session.farewellHeard());
  ASSERT_TRUE(pair.RunUntil([&] { return pair.a.session.farewellHeard(); }, 2s));
  EXPECT_TRUE(pair.b.received.peerLeft);
  EXPECT_FALSE(pair.a.received.peerLeft);
}

TEST(FastSession, APeerThatPromisedNoKeepalivesIsNeverCountedGone) {
  SimulatedPair pair({.settings = AgreedSettings({}, {.keepalive = false}), .damage = {}, .seed = 1});
  pair.lineToB().Cut();
  pair.lineToA().Cut();
  pair.RunFor(60s);
  EXPECT_FALSE(pair.a.received.peerGoneAt || pair.b.received.peerGoneAt);
}

// Whatever arrives, the session holds no more than its frames and messages need.
TEST(FastSession, RandomBytesAndFramesLeaveBoundedMemory) {
  SimulatedPair pair({});
  std::mt19937_64 random(10);
  const std::size_t bound = EncodedFrameSize(kMaxFramePayload) + 2 * (StreamReassembler::kHoldSpan + kMessageHeaderSize + kMaxMessageBody);
  for (int i = 0; i < 2000; ++i) {
    std::string bytes = RandomBytes(1 + random() % 600, random());
    if (i % 3 == 0) {
      std::string frame;
      EncodeFrame({.hasData = true, .channel = kTransferChannel, .seq = static_cast<std::uint8_t>(random() % 64)},
                  EncodePiece(static_cast<std::uint32_t>(random() % (2 * StreamReassembler::kHoldSpan)), std::string(900, 'z')), frame);
      bytes += frame;
    }
    pair.b.session.OnBytes(bytes, pair.now());
    ASSERT_LE(pair.b.session.heldBytes(), bound);
  }
}

}  // namespace
