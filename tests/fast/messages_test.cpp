/*
 * Checks that messages survive encoding and decoding, that malformed bodies are refused, that
 * fixed examples give exact bytes, and that the reader finds messages in a stream cut at different
 * places. An encoded message is the kind byte, two bytes of body length with the high one first,
 * then the body. DecodeMessage gets kind and body apart, so the round trip strips the header
 * itself, while MessageReader takes the raw stream and hands messages to a callback. For messages
 * about a file, the kind's low digit is the slot plus one.
 */
#include "fast/messages.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::string_literals;

class MessageRoundTrip : public ::testing::TestWithParam<Message> {};

TEST_P(MessageRoundTrip, DecodesToWhatWasEncoded) {
  const std::string encoded = EncodeMessage(GetParam());
  ASSERT_GE(encoded.size(), kMessageHeaderSize);
  const auto kind = static_cast<std::uint8_t>(encoded[0]);
  // Read through unsigned char, because a length byte of 0x80 or more in a signed char would turn
  // negative and fill the upper bits.
  EXPECT_EQ(encoded.size() - kMessageHeaderSize, (static_cast<unsigned char>(encoded[1]) << 8) | static_cast<unsigned char>(encoded[2]));
  EXPECT_EQ(DecodeMessage(kind, std::string_view(encoded).substr(kMessageHeaderSize)), GetParam());
}

// Many values sit at the edge of a field: the longest text and name, a size with all 64 bits set,
// -1 in a signed field. The s suffix on the data keeps its zero bytes; a plain literal would end
// at the first and leave nothing.
INSTANTIATE_TEST_SUITE_P(
    Kinds, MessageRoundTrip,
    ::testing::Values(Message{NickMessage{"Ayşe"}}, Message{TypingMessage{}},
                      Message{ChatMessage{"Привет, dünya 😀"}}, Message{ChatMessage{std::string(kMaxTextBytes, 'm')}},
                      Message{AnnounceMessage{2, {0xFFFF'FFFF'FFFF'FFFF, "/home/ayşe/büyük dosya.iso"}}},
                      Message{AnnounceMessage{0, {0, std::string(kMaxNameBytes, 'n')}}},
                      Message{DataMessage{1, "\0\xFF\0"s}},
                      Message{CloseMessage{0, {.length = 65536, .crc32 = 0xCBF43926}}},
                      Message{OutcomeMessage{1, FileOutcome::Stored, ""}},
                      Message{OutcomeMessage{2, FileOutcome::NotStored, "Dosyaya yazılamadı {a.bin}: diskte yer kalmadı"}},
                      Message{RatesMessage{.highest = 921600, .tiebreak = 0xFFFF'FFFF}},
                      Message{RateStepMessage{RateStepMessage::Step::Switch, 4'000'000}},
                      Message{RateStepMessage{RateStepMessage::Step::Answer, 115200}},
                      Message{RateStepMessage{RateStepMessage::Step::Proof, 230400}},
                      Message{UploadCancelMessage{2}}, Message{DownloadCancelMessage{0}},
                      Message{ResumableAnnounceMessage{1, {0xFFFF'FFFF'FFFF'FFFF, "tatil/deniz.jpg"}, -1}},
                      Message{ResumeAnswerMessage{2, {KeptPart::State::Kept, {.length = 40000, .crc32 = 0xCBF43926}}}},
                      Message{ResumeAnswerMessage{0, {KeptPart::State::Changed, {}}}},
                      Message{ResumeStartMessage{0, 0xFFFF'FFFF'FFFF'FFFF}},
                      Message{FarewellMessage{}}));

struct Refused {
  const char* what;
  std::uint8_t kind;
  std::string body;
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Refused.
void PrintTo(const Refused& refused, std::ostream* out) { *out << refused.what; }

class MessageRefused : public ::testing::TestWithParam<Refused> {};

TEST_P(MessageRefused, DecodesToNothing) {
  EXPECT_FALSE(DecodeMessage(GetParam().kind, GetParam().body)) << GetParam().what;
}

// A well-formed size of zero, so that a case built on it fails for its kind or for what follows
// the size.
const std::string kSize(8, '\0');

// Lengths are tried a byte either side of the right one: a close body is 8 bytes of length and 4
// of CRC-32, so 11 and 13 fail. A resume answer has 13 bytes with the state last; state 0 with
// length 1 and state 2 with CRC-32 1 contradict themselves, as nothing usable is kept. Slots end
// at 2, so the low digits 0 and 4 name none.
INSTANTIATE_TEST_SUITE_P(
    Limits, MessageRefused,
    ::testing::Values(Refused{"empty nickname", 0x01, ""}, Refused{"typing notice with a body", 0x02, "x"},
                      Refused{"empty message", 0x03, ""}, Refused{"announcement without a name", 0x11, kSize},
                      Refused{"announcement shorter than a size", 0x12, "1234567"},
                      Refused{"name over the limit", 0x13, kSize + std::string(kMaxNameBytes + 1, 'n')},
                      Refused{"empty data", 0x21, ""}, Refused{"close one byte short", 0x31, std::string(11, '\0')},
                      Refused{"close one byte long", 0x31, std::string(13, '\0')},
                      Refused{"outcome without a body", 0x41, ""}, Refused{"outcome 3", 0x41, "\x03"},
                      Refused{"outcome for slot 4", 0x44, "\x00"s},
                      Refused{"slot 0", 0x20, "x"}, Refused{"slot 4", 0x24, "x"}, Refused{"unknown kind", 0x7F, "x"},
                      Refused{"kind 0", 0x00, ""}, Refused{"rates without a tie-break", 0x04, "\0\0\xE1\0"s},
                      Refused{"highest rate 0", 0x04, std::string(8, '\0')},
                      Refused{"proposal one byte long", 0x05, "\0\1\xC2\0\0"s},
                      Refused{"answer with rate 0", 0x06, std::string(4, '\0')},
                      Refused{"kind after the proof", 0x08, "\0\1\xC2\0"s},
                      Refused{"cancel without a side", 0x91, ""}, Refused{"cancel of side 2", 0x91, "\x02"},
                      Refused{"cancel one byte long", 0x92, "\x00\x00"s}, Refused{"cancel for slot 4", 0x94, "\x00"s},

                      Refused{"resumable announcement without a name", 0xA1, std::string(16, '\0')},
                      Refused{"resumable announcement without a date", 0xA1, kSize + "a.bin"},
                      Refused{"resume answer one byte short", 0xB1, std::string(12, '\0')},
                      Refused{"resume answer of state 3", 0xB1, std::string(12, '\0') + "\x03"},
                      Refused{"nothing kept, with a length", 0xB1, "\0\0\0\0\0\0\0\x01\0\0\0\0\0"s},
                      Refused{"another version, with a CRC-32", 0xB1, "\0\0\0\0\0\0\0\0\0\0\0\x01\x02"s},
                      Refused{"start one byte long", 0xC1, std::string(9, '\0')},
                      Refused{"start for slot 4", 0xC4, kSize},
                      Refused{"farewell with a body", 0x0F, "x"}));

// The worked examples of the protocol document.
TEST(Messages, WorkedExamples) {
  // 0x12 is slot 1, and 0x000D counts 13 body bytes: 8 of size and 5 of name. The literal is split
  // before the name because a hex escape takes in every hex digit after it: "\x00a" would be the
  // single byte 0x0A.
  EXPECT_EQ(EncodeMessage(AnnounceMessage{1, {65536, "a.bin"}}), "\x12\x00\x0D\x00\x00\x00\x00\x00\x01\x00\x00" "a.bin"s);
  EXPECT_EQ(EncodeMessage(DataMessage{2, "\x00\xFF"s}), "\x23\x00\x02\x00\xFF"s);
  EXPECT_EQ(EncodeMessage(CloseMessage{0, {.length = 3, .crc32 = 0x12345678}}),
            "\x31\x00\x0C\x00\x00\x00\x00\x00\x00\x00\x03\x12\x34\x56\x78"s);
  EXPECT_EQ(EncodeMessage(OutcomeMessage{0, FileOutcome::Stored, ""}), "\x41\x00\x01\x00"s);
  EXPECT_EQ(EncodeMessage(OutcomeMessage{1, FileOutcome::NotStored, "dolu"}), "\x42\x00\x05\x02" "dolu"s);
  // The length counts UTF-8 bytes: 49 characters, three of them the two-byte ı, make 52, and the
  // outcome byte brings it to 53, or 0x35. Seventeen bytes reach just past the first ı.
  EXPECT_EQ(EncodeMessage(OutcomeMessage{0, FileOutcome::NotStored, "Dosyaya yazılamadı {dolu.bin}: diskte yer kalmadı"}).substr(0, 17),
            "\x41\x00\x35\x02" "Dosyaya yaz\xC4\xB1"s);
  EXPECT_EQ(EncodeMessage(AnnounceMessage{0, {std::uint64_t{1} << 63, "a.bin"}}), "\x11\x00\x0D\x80\x00\x00\x00\x00\x00\x00\x00" "a.bin"s);
  EXPECT_EQ(EncodeMessage(AnnounceMessage{0, {1'048'576, "dolu.bin"}}), "\x11\x00\x10\x00\x00\x00\x00\x00\x10\x00\x00" "dolu.bin"s);
  EXPECT_EQ(EncodeMessage(RatesMessage{.highest = 921600, .tiebreak = 1}), "\x04\x00\x08\x00\x0E\x10\x00\x00\x00\x00\x01"s);
  EXPECT_EQ(EncodeMessage(RateStepMessage{RateStepMessage::Step::Switch, 230400}), "\x05\x00\x04\x00\x03\x84\x00"s);
  EXPECT_EQ(EncodeMessage(RateStepMessage{RateStepMessage::Step::Proof, 230400}), "\x07\x00\x04\x00\x03\x84\x00"s);
  EXPECT_EQ(EncodeMessage(FarewellMessage{}), "\x0F\x00\x00"s);
  // Both cancels use the same kinds; the body byte tells them apart, 0 for the upload and 1 for
  // the download.
  EXPECT_EQ(EncodeMessage(UploadCancelMessage{0}), "\x91\x00\x01\x00"s);
  EXPECT_EQ(EncodeMessage(DownloadCancelMessage{1}), "\x92\x00\x01\x01"s);
  EXPECT_EQ(EncodeMessage(ResumableAnnounceMessage{0, {65536, "a.bin"}, 1'704'067'200'000'000'000}),
            "\xA1\x00\x15\x00\x00\x00\x00\x00\x01\x00\x00\x17\xA6\x10\x17\x01\x65\x00\x00" "a.bin"s);
  // The state byte comes last, after the length (40000 is 0x9C40) and the CRC-32.
  EXPECT_EQ(EncodeMessage(ResumeAnswerMessage{0, {KeptPart::State::Kept, {.length = 40000, .crc32 = 0x12345678}}}),
            "\xB1\x00\x0D\x00\x00\x00\x00\x00\x00\x9C\x40\x12\x34\x56\x78\x01"s);
  EXPECT_EQ(EncodeMessage(ResumeStartMessage{0, 40000}), "\xC1\x00\x08\x00\x00\x00\x00\x00\x00\x9C\x40"s);
}

// The chat, the rate change and the outcomes go in the chat channel, which is served first; the
// transfer channel carries the files.
TEST(Messages, EachKindGoesInItsChannel) {
  // Outcomes, resume answers and download cancels concern files but go with the chat. A cancel's
  // channel depends on its side, so the kind byte alone cannot give it.
  const std::vector<Message> chat = {NickMessage{"Ali"}, TypingMessage{}, ChatMessage{"Selam"},
                                     OutcomeMessage{0, FileOutcome::Stored, ""}, RatesMessage{.highest = 921600, .tiebreak = 1},
                                     RateStepMessage{RateStepMessage::Step::Answer, 115200}, ResumeAnswerMessage{0, {}},
                                     DownloadCancelMessage{1},
                                     FarewellMessage{}};
  const std::vector<Message> transfer = {AnnounceMessage{0, {1, "a.bin"}}, DataMessage{1, "d"}, CloseMessage{2, {}},
                                         ResumableAnnounceMessage{0, {1, "a.bin"}, 0}, ResumeStartMessage{0, 0},
                                         UploadCancelMessage{1}};
  for (const Message& m : chat) EXPECT_EQ(ChannelOf(m), kChatChannel) << m.index();
  for (const Message& m : transfer) EXPECT_EQ(ChannelOf(m), kTransferChannel) << m.index();
}

TEST(MessageReader, SplitsTheStreamWhereverItIsCut) {
  const std::vector<Message> sent = {NickMessage{"Ali"}, TypingMessage{}, ChatMessage{"Selam"},
                                     DataMessage{0, std::string(300, 'd')}};
  std::string stream;
  for (const Message& m : sent) stream += EncodeMessage(m);
  stream += "\x7F\x00\x02zz"s;  // an unknown kind is passed over
  // The messages take 6, 3, 8 and 303 bytes. Pieces of 1 and 2 cut inside headers, the first piece
  // of 7 ends one byte into the second header, and the whole stream puts every message in one
  // call.
  for (const std::size_t piece : {std::size_t{1}, std::size_t{2}, std::size_t{7}, stream.size()}) {
    MessageReader reader;
    std::vector<Message> got;
    for (std::size_t at = 0; at < stream.size(); at += piece)
      reader.Feed(std::string_view(stream).substr(at, piece), [&](Message m) { got.push_back(std::move(m)); });
    EXPECT_EQ(got, sent) << piece;
    // The unknown kind counts once: its two body bytes are skipped by the stated length, not read
    // as a new header.
    EXPECT_EQ(reader.rejected(), 1u);
    EXPECT_EQ(reader.heldBytes(), 0u);
  }
}

TEST(MessageReader, HoldsAtMostOneMessage) {
  MessageReader reader;
  // Each call brings a header that states 65535 and exactly that many bytes, so nothing may be
  // left over.
  for (int i = 0; i < 1000; ++i) reader.Feed("\x03\xFF\xFF"s + std::string(0xFFFF, 'x'), [](Message) {});
  EXPECT_EQ(reader.heldBytes(), 0u);
  // Only 1000 of the 65535 stated bytes come, so the message stays unfinished, and what is held
  // must keep within one header and the largest body.
  reader.Feed("\x21\xFF\xFF"s + std::string(1000, 'x'), [](Message) {});
  EXPECT_LE(reader.heldBytes(), kMessageHeaderSize + kMaxMessageBody);
}

}  // namespace
