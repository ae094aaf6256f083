// What a peer may send of the resume's messages out of turn: each is refused and counted, and the
// file goes on as the messages in turn say.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "fast/checks.h"
#include "tests/fast/hand_made_frames.h"
#include "tests/fast/simulated_pair.h"

namespace {

FastSettings Resuming() {
  FastSettings settings;
  settings.peerResumes = true;
  return settings;
}

const FileAnnouncement kFile{.size = 3, .name = "a.bin"};
const FileCheck kWhole{.length = 3, .crc32 = Crc32("abc")};

struct OutOfTurn {
  const char* what;
  std::vector<Message> messages;
  std::uint64_t rejected;
};

void PrintTo(const OutOfTurn& c, std::ostream* out) { *out << c.what; }

class ReceiverOfResume : public testing::TestWithParam<OutOfTurn> {};

TEST_P(ReceiverOfResume, RefusesWhatComesOutOfTurn) {
  SimulatedPair pair({.settings = Resuming(), .damage = {}, .seed = 1, .lineCharactersPerSecond = 0, .settingsOfB = std::nullopt});
  HandMadeFrames frames;
  std::string stream;
  for (const Message& message : GetParam().messages) stream += frames.Next(message);
  pair.b.session.OnBytes(stream, pair.now());
  EXPECT_EQ(pair.b.session.counters().messagesRejected, GetParam().rejected);
  const auto& downloads = pair.b.received.downloads[0];
  ASSERT_EQ(downloads.size(), 1u);
  EXPECT_EQ(downloads[0].bytes, "abc");
  EXPECT_EQ(downloads[0].intact, true);
}

const Message kAnnounce = ResumableAnnounceMessage{0, kFile, 1};
const Message kStart = ResumeStartMessage{0, 0};
const Message kData = DataMessage{0, "abc"};
const Message kClose = CloseMessage{0, kWhole};

INSTANTIATE_TEST_SUITE_P(
    Peers, ReceiverOfResume,
    testing::Values(OutOfTurn{"a start for a slot not announced", {ResumeStartMessage{1, 0}, kAnnounce, kStart, kData, kClose}, 1},
                    OutOfTurn{"data before the start", {kAnnounce, DataMessage{0, "x"}, kStart, kData, kClose}, 1},
                    OutOfTurn{"a close before the start", {kAnnounce, CloseMessage{0, {}}, kStart, kData, kClose}, 1},
                    OutOfTurn{"a second start", {kAnnounce, kStart, kStart, kData, kClose}, 1},
                    OutOfTurn{"an answer, which is the receiver's to send", {ResumeAnswerMessage{0, {}}, kAnnounce, kStart, kData, kClose}, 1}));

// The file's bytes as an upload reads them.
class Bytes final : public UploadSource {
 public:
  explicit Bytes(std::string bytes) : bytes_(std::move(bytes)) {}
  std::size_t Read(std::span<char> into) override {
    const std::size_t count = std::min(into.size(), bytes_.size() - sent_);
    std::memcpy(into.data(), bytes_.data() + sent_, count);
    sent_ += count;
    return count;
  }
  FileCheck Sent() const override { return {.length = sent_, .crc32 = Crc32(std::string_view(bytes_).substr(0, sent_))}; }

 private:
  std::string bytes_;
  std::size_t sent_ = 0;
};

// Answers for a file never announced so, beyond the file, or after the first, change nothing.
TEST(SenderOfResume, TakesOneAnswerWithinTheFileForEachAnnouncement) {
  SimulatedPair pair({.settings = Resuming(), .damage = {}, .seed = 1, .lineCharactersPerSecond = 0, .settingsOfB = std::nullopt});
  Bytes source("abc");
  ASSERT_TRUE(pair.a.session.StartUpload(0, kFile, source, 1));
  EXPECT_FALSE(pair.a.session.StartUpload(0, kFile, source, 1));  // the slot waits for its answer
  HandMadeFrames frames;
  std::string stream = frames.Next(ResumeAnswerMessage{1, {}});
  stream += frames.Next(ResumeAnswerMessage{0, {KeptPart::State::Kept, {.length = 4, .crc32 = 0}}});
  stream += frames.Next(ResumeAnswerMessage{0, {}});
  stream += frames.Next(ResumeAnswerMessage{0, {}});
  pair.a.session.OnBytes(stream, pair.now());
  pair.a.session.OnTimer(pair.now() + std::chrono::milliseconds(100));  // past the wait for the peer's opening
  EXPECT_EQ(pair.a.session.counters().messagesRejected, 3u);
  EXPECT_EQ(pair.a.session.counters().fileBytesSent, 3u);  // the data went once, from the start
}

// A file cancelled before its answer came is never read: it starts where the kept part ends and is
// cancelled there, and the receiver frees its slot at the close.
TEST(SenderOfResume, ACancelBeforeTheAnswerEndsTheFileUnread) {
  SimulatedPair pair({.settings = Resuming(), .damage = {}, .seed = 1, .lineCharactersPerSecond = 0, .settingsOfB = std::nullopt});
  Bytes source("abc");
  ASSERT_TRUE(pair.a.session.StartUpload(0, kFile, source, 1));
  ASSERT_TRUE(pair.a.session.CancelUpload(0));
  ASSERT_TRUE(pair.RunUntil([&] { return !pair.b.received.downloads[0].empty() && pair.b.received.downloads[0].back().intact.has_value(); },
                            std::chrono::seconds(5)));
  EXPECT_EQ(pair.b.received.downloadsCancelled, std::vector<int>{0});
  EXPECT_EQ(source.Sent(), FileCheck{});
  EXPECT_FALSE(pair.a.session.UploadBusy(0));
  EXPECT_EQ(pair.b.session.counters().messagesRejected, 0u);
}

}  // namespace
