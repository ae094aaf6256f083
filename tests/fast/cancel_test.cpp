// A transfer cancelled by either end, with a peer that hears the cancel and with one that does not.
#include <gtest/gtest.h>

#include <ostream>

#include "fast/checks.h"
#include "fast/frame_codec.h"
#include "tests/fast/hand_made_frames.h"
#include "tests/fast/random_bytes.h"
#include "tests/fast/simulated_pair.h"

namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

// The worked example of the protocol document: the sender's cancel and close after 4,096 zero bytes,
// and the receiver's cancel at the start of its chat stream, framed.
TEST(FastCancel, WorkedExample) {
  EXPECT_EQ(EncodeMessage(UploadCancelMessage{0}) + EncodeMessage(CloseMessage{0, {4096, Crc32(std::string(4096, '\0'))}}),
            "\x91\x00\x01\x00\x31\x00\x0C\x00\x00\x00\x00\x00\x00\x10\x00\xC7\x1C\x00\x11"s);
  std::string frame;
  EncodeFrame({.hasData = true, .channel = kChatChannel, .seq = 0, .ack = 0},
              "\x00\x00\x00\x00"s + EncodeMessage(DownloadCancelMessage{0}), frame);
  EXPECT_EQ(frame, "\x02\x01\x01\x01\x01\x01\x03\x72\x06\x01\x01\x01\x02\x91\x07\x01\x01\xA8\x95\x71\xFD\x00"s);
}

struct CancelCase {
  const char* what;
  bool senderCancels;  // else the receiver does
  bool peerHears;      // both ends set the flag of the cancel
  bool peerTells;      // both ends tell what became of the files they receive
  bool stops;          // the sender stops sending the file
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.what; }

class CancelledMidFile : public ::testing::TestWithParam<CancelCase> {
 protected:
  static FastSettings Settings(const CancelCase& c) {
    FastSettings settings;
    settings.peerResumes = c.peerHears;
    settings.peerReportsOutcomes = c.peerTells;
    return settings;
  }

  const std::string bytes = RandomBytes(300'000, 5);
  SimulatedPair pair{{.settings = Settings(GetParam()), .damage = {}}};
};

// The sender stops reading where it is and the slot ends at its close; the receiver keeps nothing
// of what still came after the cancel. A peer that hears the cancel is told, another learns it as it
// already can: a close short of the size, or a file not stored.
TEST_P(CancelledMidFile, TheSenderStopsAndTheSlotEndsAtItsClose) {
  const CancelCase& c = GetParam();
  ASSERT_TRUE(pair.a.Upload(0, bytes));
  const auto& downloads = pair.b.received.downloads[0];
  ASSERT_TRUE(pair.RunUntil([&] { return !downloads.empty() && downloads[0].bytes.size() > 20'000; }, 30s));
  const std::size_t atCancel = downloads[0].bytes.size();
  ASSERT_TRUE(c.senderCancels ? pair.a.session.CancelUpload(0) : pair.b.session.CancelDownload(0, "iptal"));
  EXPECT_FALSE(c.senderCancels ? pair.a.session.CancelUpload(0) : pair.b.session.CancelDownload(0, "iptal"));
  ASSERT_TRUE(pair.RunUntil([&] { return downloads[0].intact.has_value(); }, 60s));
  pair.RunFor(2s);

  EXPECT_FALSE(pair.a.session.UploadBusy(0));
  EXPECT_EQ(pair.a.session.counters().fileBytesSent < bytes.size(), c.stops);
  ASSERT_TRUE(downloads[0].end.sent.has_value());
  EXPECT_EQ(downloads[0].end.sent->length < bytes.size(), c.stops);
  if (!c.senderCancels) {
    EXPECT_EQ(downloads[0].bytes.size(), atCancel);
  }
  const bool told = c.peerHears;
  EXPECT_EQ(pair.b.received.downloadsCancelled, c.senderCancels && told ? std::vector<int>{0} : std::vector<int>{});
  EXPECT_EQ(pair.a.received.uploadsCancelled, !c.senderCancels && told ? std::vector<int>{0} : std::vector<int>{});
  const bool notStored = !c.senderCancels && !told && c.peerTells;
  const std::vector<Received::Outcome> outcome = {{0, FileOutcome::NotStored, "iptal", true}};
  EXPECT_EQ(pair.a.received.outcomes, notStored ? outcome : std::vector<Received::Outcome>{});
  // An end that never said it tells outcomes has its outcome passed over.
  EXPECT_EQ(pair.a.session.counters().messagesRejected, c.stops ? 0u : 1u);
  EXPECT_EQ(pair.b.session.counters().messagesRejected, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Ends, CancelledMidFile,
    ::testing::Values(CancelCase{"the sender, to a peer that hears it", true, true, true, true},
                      CancelCase{"the receiver, to a peer that hears it", false, true, true, true},
                      CancelCase{"the sender, to a peer that does not", true, false, true, true},
                      CancelCase{"the receiver, to a peer that does not but takes outcomes", false, false, true, true},
                      CancelCase{"the receiver, to a peer that takes nothing", false, false, false, false}));

// A peer that does not hear the cancel still tells the file's outcome at its close: it is the
// cancelled file's, not that of the next file in the slot.
TEST(FastCancel, TheOutcomeOfACancelledFileIsPassedOver) {
  FastSettings settings;
  settings.peerReportsOutcomes = true;
  SimulatedPair pair({.settings = settings, .damage = {}});
  ASSERT_TRUE(pair.a.Upload(0, RandomBytes(100'000, 6)));
  const auto& downloads = pair.b.received.downloads[0];
  ASSERT_TRUE(pair.RunUntil([&] { return !downloads.empty() && !downloads[0].bytes.empty(); }, 30s));
  ASSERT_TRUE(pair.a.session.CancelUpload(0));
  ASSERT_TRUE(pair.RunUntil([&] { return downloads[0].intact.has_value(); }, 30s));
  ASSERT_TRUE(pair.a.Upload(0, "ikinci"));
  ASSERT_TRUE(pair.b.session.ReportOutcome(0, FileOutcome::NotWhole, ""));
  ASSERT_TRUE(pair.RunUntil([&] { return !pair.a.received.uploadsFinished.empty(); }, 30s));
  ASSERT_TRUE(pair.b.session.ReportOutcome(0, FileOutcome::Stored, ""));
  pair.RunFor(2s);
  EXPECT_EQ(pair.a.received.outcomes, (std::vector<Received::Outcome>{{0, FileOutcome::Stored, "", false}}));
}

// Cancels for a slot with nothing open, repeated, or from a peer that never said it sends them
// change nothing and are counted.
TEST(FastCancel, AHostileCancelChangesNothing) {
  FastSettings settings;
  settings.peerResumes = true;
  SimulatedPair pair({.settings = settings, .damage = {}});
  HandMadeFrames frames;
  const auto feed = [&](const Message& message) { pair.b.session.OnBytes(frames.Next(message), pair.now()); };
  feed(UploadCancelMessage{1});
  feed(DownloadCancelMessage{2});
  EXPECT_EQ(pair.b.session.counters().messagesRejected, 2u);
  feed(AnnounceMessage{0, {4, "a.bin"}});
  feed(UploadCancelMessage{0});
  feed(UploadCancelMessage{0});
  feed(DataMessage{0, "veri"});
  feed(CloseMessage{0, {.length = 4, .crc32 = 0}});
  feed(UploadCancelMessage{0});
  EXPECT_EQ(pair.b.received.downloadsCancelled, std::vector<int>{0});
  ASSERT_EQ(pair.b.received.downloads[0].size(), 1u);
  EXPECT_EQ(pair.b.received.downloads[0][0].bytes, "");
  EXPECT_TRUE(pair.b.received.downloads[0][0].intact.has_value());
  EXPECT_EQ(pair.b.session.counters().messagesRejected, 3u);

  SimulatedPair deaf({.settings = {}, .damage = {}});
  HandMadeFrames other;
  deaf.b.session.OnBytes(other.Next(AnnounceMessage{0, {4, "a.bin"}}) + other.Next(UploadCancelMessage{0}), deaf.now());
  EXPECT_TRUE(deaf.b.received.downloadsCancelled.empty());
  EXPECT_EQ(deaf.b.session.counters().messagesRejected, 1u);
}

}  // namespace
