#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "compression/block_compressor.h"
#include "compression/block_decompressor.h"
#include "fast/checks.h"
#include "fast/fast_session.h"
#include "tests/fast/hand_made_frames.h"
#include "tests/fast/simulated_pair.h"

namespace {

using namespace std::chrono_literals;

std::string Text(std::size_t size) {
  std::string text;
  for (int line = 0; text.size() < size; ++line) {
    text += "Bu yazılım özgürdür; onu Özgür Yazılım Vakfı'nın yayımladığı GNU Genel Kamu Lisansı'nın " +
            std::to_string(line % 3 + 1) + ". sürümünün koşulları altında dağıtabilirsiniz.\n";
  }
  return text.substr(0, size);
}

// Words drawn at random: a text that shrinks some three times, not thirty.
std::string Words(std::size_t size, std::uint64_t seed) {
  const std::vector<std::string> words = {"dosya", "hat", "bayt", "yollandı", "kaydedildi", "karşı", "taraf", "hızlı",
                                          "mod", "sıkıştırma", "ve", "bir", "için", "ile", "çalışma", "klasörü",
                                          "lisans", "yazılım", "özgür", "koşul", "dağıtım", "sürüm", "satır", "kablo"};
  const std::string picks = RandomBytes(size, seed);
  std::string text;
  for (std::size_t at = 0; text.size() < size; ++at) {
    text += words[static_cast<unsigned char>(picks[at % picks.size()]) % words.size()];
    text += at % 12 == 11 ? ".\n" : " ";
  }
  return text.substr(0, size);
}

std::string Log(std::size_t size) {
  std::string log;
  for (int line = 0; log.size() < size; ++line) {
    log += "2026-12-25 11:" + std::to_string(10 + line % 50) + ":0" + std::to_string(line % 10) +
           " status installed libzstd1:amd64 1.5.4+dfsg2-" + std::to_string(line % 7) + "\n";
  }
  return log.substr(0, size);
}

FastSettings Compressing(bool peerTakes = true) {
  FastSettings settings;
  settings.peerTakesCompressed = peerTakes;
  return settings;
}

FastSettings WithoutCompression() {
  FastSettings settings;
  settings.takesCompressed = false;
  return settings;
}

struct Content {
  const char* what;
  std::string bytes;
  SimulatedLine::Damage damage;
  // Characters the line carries for each byte of the file, at most, when compressed.
  double mostPerByte;
};

void PrintTo(const Content& content, std::ostream* out) { *out << content.what; }

class FileData : public ::testing::TestWithParam<Content> {};

// A file crosses whole in either way of sending it. Compressed, it takes a fraction of the line
// where its bytes shrink, and never more than plain where they do not; an end that never said it
// takes compressed data gets them plain, as before, and refuses nothing.
TEST_P(FileData, CrossesWholeCompressedWhereItShrinksAndPlainToAnEndWithout) {
  const Content& content = GetParam();
  struct Way {
    FastSettings sender;
    FastSettings receiver;
  };
  std::vector<std::uint64_t> characters;
  for (const Way& way : {Way{Compressing(), {}}, Way{Compressing(false), WithoutCompression()}}) {
    SimulatedPair pair({.settings = way.sender, .damage = content.damage, .seed = 5, .lineCharactersPerSecond = 0, .settingsOfB = way.receiver});
    ASSERT_TRUE(pair.a.Upload(0, content.bytes));
    ASSERT_TRUE(pair.b.Upload(1, "öbür yöne"));
    ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 0, content.bytes) && ArrivedIntact(pair.a.received, 1, "öbür yöne"); }, 300s))
        << content.what;
    EXPECT_EQ(pair.b.session.counters().messagesRejected, 0u);
    EXPECT_EQ(pair.a.session.counters().fileBytesSent, content.bytes.size());
    EXPECT_EQ(pair.b.session.counters().fileBytesReceived, content.bytes.size());
    characters.push_back(pair.a.session.counters().dataCharactersSent);
  }
  const auto size = static_cast<double>(content.bytes.size());
  EXPECT_LE(static_cast<double>(characters[0]), content.mostPerByte * size) << content.what;
  EXPECT_GT(static_cast<double>(characters[1]), size);
  if (content.damage.flippedBitRate == 0) {
    EXPECT_LE(characters[0], characters[1]) << content.what;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Contents, FileData,
    ::testing::Values(Content{"a text", Text(200'000), {}, 0.2}, Content{"words", Words(100'000, 4), {}, 0.4}, Content{"a log", Log(200'000), {}, 0.15},
                      Content{"random bytes", RandomBytes(60'000, 11), {}, 1.03},
                      Content{"text, random bytes, text", Text(30'000) + RandomBytes(30'000, 12) + Text(30'000), {}, 0.5},
                      Content{"a text, one flipped bit in 1,000 characters", Text(100'000), {.flippedBitRate = 0.001}, 0.4}));

// The rates each end tells count the files' bytes, beyond what the line carries when they shrink.
TEST(FileData, TheRatesCountTheFilesBytes) {
  SimulatedPair pair({.settings = Compressing(), .damage = {}, .seed = 1, .lineCharactersPerSecond = 0, .settingsOfB = std::nullopt});
  const std::string text = Words(400'000, 3);
  ASSERT_TRUE(pair.a.Upload(2, text));
  pair.RunFor(2s);
  ASSERT_TRUE(pair.b.received.downloads[2].empty() || !pair.b.received.downloads[2][0].intact.has_value()) << "still under way";
  const double line = static_cast<double>(pair.a.session.charactersPerSecond());
  EXPECT_GT(pair.a.session.SendShrink(pair.now()), 3);
  EXPECT_GT(pair.b.session.ReceiveShrink(pair.now()), 3);
  EXPECT_GT(pair.a.session.SendRate(pair.now()), 3 * line);
  EXPECT_GT(pair.b.session.ReceiveRate(pair.now()), 3 * line);
  EXPECT_EQ(pair.b.session.SendShrink(pair.now()), 1);
}

// A file taken on from the legacy exchange goes on compressed, though its size is not known here.
TEST(FileData, AFileTakenOnAtTheSwitchGoesOnCompressed) {
  SimulatedPair pair({.settings = Compressing(), .damage = {}, .seed = 1, .lineCharactersPerSecond = 0, .settingsOfB = std::nullopt});
  const std::string file = Text(50'000);
  ASSERT_TRUE(pair.a.ContinueUpload(1, file.substr(0, 1'000), file.substr(1'000)));
  ASSERT_TRUE(pair.b.ContinueDownload(1, file.substr(0, 1'000)));
  ASSERT_TRUE(pair.RunUntil([&] { return ArrivedIntact(pair.b.received, 1, file); }, 30s));
  EXPECT_LT(pair.a.session.counters().dataCharactersSent, file.size() / 4);
}

std::string Compressed(BlockCompressor& compressor, const std::string& block) {
  return compressor.Compress(block, CompressionLevelFor(5'760));
}

// What a peer may send in place of a file's compressed data. The file ends with what arrived before,
// refused and not whole at its close, and nothing it sends costs more than bounded memory.
struct Hostile {
  const char* what;
  std::uint64_t announced;
  // The messages after a first good compressed block of "önce ".
  std::function<std::vector<Message>(BlockCompressor&)> after;
  bool takesCompressed = true;
};

void PrintTo(const Hostile& hostile, std::ostream* out) { *out << hostile.what; }

class HostileBlocks : public ::testing::TestWithParam<Hostile> {};

TEST_P(HostileBlocks, EndTheFileNotWhole) {
  FastSettings receiver;
  receiver.takesCompressed = GetParam().takesCompressed;
  SimulatedPair pair({.settings = {}, .damage = {}, .seed = 1, .lineCharactersPerSecond = 0, .settingsOfB = receiver});
  HandMadeFrames frames;
  BlockCompressor compressor;
  std::string stream = frames.Next(AnnounceMessage{0, {.size = GetParam().announced, .name = "kötü.txt"}});
  stream += frames.Next(DataMessage{0, "düz "});
  stream += frames.Next(CompressedDataMessage{0, Compressed(compressor, "önce ")});
  const std::vector<Message> after = GetParam().after(compressor);
  for (const Message& message : after) stream += frames.Next(message);
  stream += frames.Next(DataMessage{0, "sonra"});
  stream += frames.Next(CloseMessage{0, {.length = 1'000, .crc32 = 0}});
  pair.b.session.OnBytes(stream, pair.now());
  ASSERT_EQ(pair.b.received.downloads[0].size(), 1u);
  const Received::Download& download = pair.b.received.downloads[0][0];
  const std::string before = GetParam().takesCompressed ? "düz önce " : "düz ";
  EXPECT_EQ(download.bytes, before) << GetParam().what;
  EXPECT_EQ(download.intact, false);
  // The block refused, every one after it and the plain data that follow.
  EXPECT_EQ(pair.b.session.counters().messagesRejected, after.size() + 1 + (GetParam().takesCompressed ? 0 : 1));
  EXPECT_LT(pair.b.session.heldBytes(), 2 * kMaxMessageBody);
}

INSTANTIATE_TEST_SUITE_P(
    Peers, HostileBlocks,
    ::testing::Values(
        Hostile{"not zstd", 1'000, [](BlockCompressor&) { return std::vector<Message>{CompressedDataMessage{0, RandomBytes(300, 1)}}; }},
        Hostile{"a block decoding to more than a message carries", 10'000'000,
                [](BlockCompressor& c) {
                  return std::vector<Message>{CompressedDataMessage{0, Compressed(c, std::string(kMaxCompressedBlock + 1, 'a'))}};
                }},
        Hostile{"a block decoding beyond the announced size", 12,
                [](BlockCompressor& c) { return std::vector<Message>{CompressedDataMessage{0, Compressed(c, "fazla")}}; }},
        Hostile{"a block that no longer follows its frame", 1'000,
                [](BlockCompressor&) {
                  BlockCompressor other;
                  return std::vector<Message>{CompressedDataMessage{0, Compressed(other, "başka bir akış, başka bir akış")}};
                }},
        Hostile{"a good block after a refused one", 1'000,
                [](BlockCompressor& c) {
                  return std::vector<Message>{CompressedDataMessage{0, RandomBytes(30, 2)},
                                              CompressedDataMessage{0, Compressed(c, "iyi")}};
                }},
        Hostile{"compressed data to an end that never said it takes them", 1'000,
                [](BlockCompressor&) { return std::vector<Message>{}; }, false}));

// The compressed data message of the protocol's worked example: 40 bytes of text in 26, the end of
// its frame, and the plain message it stands for.
TEST(FileData, TheDocumentedMessagesDecode) {
  const std::string text = "SeriAktar SeriAktar SeriAktar SeriAktar\n";
  const std::string compressed("\x51\x00\x1A\x28\xB5\x2F\xFD\x00\x50\x8C\x00\x00\x58\x53\x65\x72\x69\x41\x6B\x74\x61\x72\x20\x0A\x01\x00\xBD\x0B\x12", 29);
  const std::string end("\x51\x00\x03\x01\x00\x00", 6);
  BlockCompressor compressor;
  EXPECT_EQ(EncodeMessage(CompressedDataMessage{0, compressor.Compress(text, CompressionLevelFor(5'760))}), compressed);
  EXPECT_EQ(EncodeMessage(CompressedDataMessage{0, compressor.End()}), end);
  const std::optional<Message> message = DecodeMessage(0x51, compressed.substr(kMessageHeaderSize));
  ASSERT_TRUE(message && std::holds_alternative<CompressedDataMessage>(*message));
  BlockDecompressor decompressor;
  EXPECT_EQ(decompressor.Decompress(std::get<CompressedDataMessage>(*message).block, kMaxCompressedBlock), text);
  EXPECT_EQ(decompressor.Decompress(end.substr(kMessageHeaderSize), kMaxCompressedBlock), "");
}

}  // namespace
