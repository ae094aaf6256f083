/*
 * Turns messages into bytes and back: a kind byte, the body length in two bytes, then the body.
 * EncodeMessage picks the layout by the message's type. On the way in, MessageReader gathers
 * header and body from pieces of any size, and DecodeMessage turns a kind and a body into a
 * message, or into nothing when the kind is unknown, the body has the wrong size or a limit is
 * broken. EncodeMessage checks no limits itself; MessageFits tells whether the other end's
 * DecodeMessage would accept them.
 */
#include "fast/messages.h"

#include <algorithm>
#include <type_traits>

#include "fast/byte_order.h"

namespace {

namespace Kind {
constexpr std::uint8_t Nick = 0x01;
constexpr std::uint8_t Typing = 0x02;
constexpr std::uint8_t Chat = 0x03;
constexpr std::uint8_t Rates = 0x04;
constexpr std::uint8_t RateSwitch = 0x05;  // + the step: switch, answer, proof
constexpr std::uint8_t Farewell = 0x0F;
// From here on the low half of the byte is left free for the slot, so a new slot kind needs a base
// that is a multiple of 16. The kinds above have a high half of zero, by which DecodeMessage tells
// the two groups apart.
constexpr std::uint8_t Announce = 0x10;  // + slot
constexpr std::uint8_t Data = 0x20;      // + slot
constexpr std::uint8_t Close = 0x30;     // + slot
constexpr std::uint8_t Outcome = 0x40;   // + slot
constexpr std::uint8_t Compressed = 0x50;  // + slot
constexpr std::uint8_t Cancel = 0x90;      // + slot
constexpr std::uint8_t ResumableAnnounce = 0xA0;  // + slot
constexpr std::uint8_t ResumeAnswer = 0xB0;       // + slot
constexpr std::uint8_t ResumeStart = 0xC0;        // + slot
}  // namespace Kind

constexpr std::size_t kSizeBytes = 8;
constexpr std::size_t kCrcBytes = 4;
constexpr std::size_t kCloseBody = kSizeBytes + kCrcBytes;
constexpr std::size_t kRateBytes = 4;
constexpr std::size_t kTimeBytes = 8;
constexpr std::size_t kAnswerBody = kSizeBytes + kCrcBytes + 1;

// Whose side of the slot a cancel ends: the upload of the message's sender, or its download.
namespace CancelSide {
constexpr char Upload = 0x00;
constexpr char Download = 0x01;
}  // namespace CancelSide

std::string Header(std::uint8_t kind, std::size_t bodyLength) {
  std::string out;
  out.push_back(static_cast<char>(kind));
  // Two bytes can state a body of at most 65535 bytes.
  AppendBigEndian(out, bodyLength, 2);
  return out;
}

// The kind byte counts slots from 1.
std::uint8_t SlotKind(std::uint8_t base, int slot) { return static_cast<std::uint8_t>(base + slot + 1); }
// Kind 0x22 is data of slot 1. A low half of zero gives -1, so the result has to pass ValidSlot
// before it is used.
int SlotOfKind(std::uint8_t kind) { return (kind & 0x0F) - 1; }

std::string WithHeader(std::uint8_t kind, std::string body) { return Header(kind, body.size()) + body; }

// The byte layout of each message type. std::visit needs a call for every type in Message, so a
// new type must be given one here and in Limits, and a branch in the decoders, which the compiler
// does not ask for.
struct Encoder {
  std::string operator()(const NickMessage& m) const { return WithHeader(Kind::Nick, m.text); }
  std::string operator()(const TypingMessage&) const { return Header(Kind::Typing, 0); }
  std::string operator()(const ChatMessage& m) const { return WithHeader(Kind::Chat, m.text); }
  std::string operator()(const AnnounceMessage& m) const {
    std::string body;
    AppendBigEndian(body, m.file.size, kSizeBytes);
    // The name goes last without a length of its own: the decoder takes whatever follows the size
    // as the name.
    return WithHeader(SlotKind(Kind::Announce, m.slot), body + m.file.name);
  }
  std::string operator()(const DataMessage& m) const { return EncodeDataHeader(m.slot, m.bytes.size()) + m.bytes; }
  std::string operator()(const CompressedDataMessage& m) const {
    return EncodeDataHeader(m.slot, m.block.size(), true) + m.block;
  }
  std::string operator()(const CloseMessage& m) const {
    std::string body;
    AppendBigEndian(body, m.check.length, kSizeBytes);
    AppendBigEndian(body, m.check.crc32, kCrcBytes);
    return WithHeader(SlotKind(Kind::Close, m.slot), body);
  }
  std::string operator()(const OutcomeMessage& m) const {
    // The outcome byte comes first, and the reason, which may be empty, fills the rest.
    return WithHeader(SlotKind(Kind::Outcome, m.slot), static_cast<char>(m.outcome) + m.reason);
  }
  std::string operator()(const UploadCancelMessage& m) const {
    // The side is a zero byte, so the string is built by count; taken as a C string it would be
    // empty.
    return WithHeader(SlotKind(Kind::Cancel, m.slot), std::string(1, CancelSide::Upload));
  }
  std::string operator()(const DownloadCancelMessage& m) const {
    return WithHeader(SlotKind(Kind::Cancel, m.slot), std::string(1, CancelSide::Download));
  }
  std::string operator()(const ResumableAnnounceMessage& m) const {
    std::string body;
    AppendBigEndian(body, m.file.size, kSizeBytes);
    // The time travels as an unsigned number of eight bytes, and DecodeResumeMessage casts it back
    // to FileTime.
    AppendBigEndian(body, static_cast<std::uint64_t>(m.modified), kTimeBytes);
    return WithHeader(SlotKind(Kind::ResumableAnnounce, m.slot), body + m.file.name);
  }
  std::string operator()(const ResumeAnswerMessage& m) const {
    std::string body;
    AppendBigEndian(body, m.kept.prefix.length, kSizeBytes);
    AppendBigEndian(body, m.kept.prefix.crc32, kCrcBytes);
    // The state is the last byte on the wire although it comes first in the message's kept part;
    // the decoder reads it from the end of the body.
    body.push_back(static_cast<char>(m.kept.state));
    return WithHeader(SlotKind(Kind::ResumeAnswer, m.slot), body);
  }
  std::string operator()(const ResumeStartMessage& m) const {
    std::string body;
    AppendBigEndian(body, m.offset, kSizeBytes);
    return WithHeader(SlotKind(Kind::ResumeStart, m.slot), body);
  }
  std::string operator()(const RatesMessage& m) const {
    std::string body;
    AppendBigEndian(body, m.highest, kRateBytes);
    AppendBigEndian(body, m.tiebreak, kRateBytes);
    return WithHeader(Kind::Rates, body);
  }
  std::string operator()(const RateStepMessage& m) const {
    std::string body;
    AppendBigEndian(body, m.baud, kRateBytes);
    // The step is part of the kind, so the body holds the rate alone.
    return WithHeader(static_cast<std::uint8_t>(Kind::RateSwitch + static_cast<int>(m.step)), body);
  }
  std::string operator()(const FarewellMessage&) const { return Header(Kind::Farewell, 0); }
};

bool NonEmptyWithin(const std::string& text, std::size_t limit) { return !text.empty() && text.size() <= limit; }

// Tells whether a message's values are within bounds. DecodeMessage relies on it too: the decoders
// cast raw bytes to enumerations unchecked, and those values are tested here.
struct Limits {
  bool operator()(const NickMessage& m) const { return NonEmptyWithin(m.text, kMaxTextBytes); }
  bool operator()(const TypingMessage&) const { return true; }
  bool operator()(const ChatMessage& m) const { return NonEmptyWithin(m.text, kMaxTextBytes); }
  bool operator()(const AnnounceMessage& m) const { return ValidSlot(m.slot) && NonEmptyWithin(m.file.name, kMaxNameBytes); }
  bool operator()(const DataMessage& m) const { return ValidSlot(m.slot) && NonEmptyWithin(m.bytes, kMaxMessageBody); }
  bool operator()(const CompressedDataMessage& m) const {
    return ValidSlot(m.slot) && NonEmptyWithin(m.block, kMaxMessageBody);
  }
  bool operator()(const CloseMessage& m) const { return ValidSlot(m.slot); }
  bool operator()(const OutcomeMessage& m) const {
    // The reason must be shorter than the longest body, not equal to it, because the outcome byte
    // takes one byte of that body.
    return ValidSlot(m.slot) && m.outcome <= FileOutcome::NotStored && m.reason.size() < kMaxMessageBody;
  }
  bool operator()(const UploadCancelMessage& m) const { return ValidSlot(m.slot); }
  bool operator()(const DownloadCancelMessage& m) const { return ValidSlot(m.slot); }
  bool operator()(const ResumableAnnounceMessage& m) const {
    return ValidSlot(m.slot) && NonEmptyWithin(m.file.name, kMaxNameBytes);
  }
  // Only a kept part has bytes.
  bool operator()(const ResumeAnswerMessage& m) const {
    return ValidSlot(m.slot) && m.kept.state <= KeptPart::State::Changed &&
           (m.kept.state == KeptPart::State::Kept || m.kept.prefix == FileCheck{});
  }
  bool operator()(const ResumeStartMessage& m) const { return ValidSlot(m.slot); }
  bool operator()(const RatesMessage& m) const { return m.highest > 0; }
  bool operator()(const RateStepMessage& m) const { return m.baud > 0; }
  bool operator()(const FarewellMessage&) const { return true; }
};

std::optional<Message> DecodeCancelMessage(int slot, std::string_view body) {
  // The length of 1 is given because the side may be a zero byte. The comparison covers the whole
  // body, so an empty or longer one is no cancel.
  if (body == std::string_view(&CancelSide::Upload, 1)) return UploadCancelMessage{slot};
  if (body == std::string_view(&CancelSide::Download, 1)) return DownloadCancelMessage{slot};
  return std::nullopt;
}

std::optional<Message> DecodeSlotMessage(std::uint8_t base, int slot, std::string_view body) {
  if (base == Kind::Cancel) return DecodeCancelMessage(slot, body);
  // More than the size field is required, so that at least one byte is left for the name; a body
  // of exactly 8 bytes gives nothing.
  if (base == Kind::Announce && body.size() > kSizeBytes) {
    return AnnounceMessage{slot, {.size = ReadBigEndian(body, 0, kSizeBytes), .name = std::string(body.substr(kSizeBytes))}};
  }
  if (base == Kind::Data && !body.empty()) return DataMessage{slot, std::string(body)};
  if (base == Kind::Compressed && !body.empty()) return CompressedDataMessage{slot, std::string(body)};
  if (base == Kind::Close && body.size() == kCloseBody) {
    return CloseMessage{slot, {ReadBigEndian(body, 0, kSizeBytes),
                               static_cast<std::uint32_t>(ReadBigEndian(body, kSizeBytes, kCrcBytes))}};
  }
  if (base == Kind::Outcome && !body.empty()) {
    // Going through an unsigned byte keeps values from 0x80 up from turning negative where char is
    // signed; Limits then refuses what is no known outcome.
    const auto outcome = static_cast<FileOutcome>(static_cast<std::uint8_t>(body[0]));
    return OutcomeMessage{slot, outcome, std::string(body.substr(1))};
  }
  return std::nullopt;
}

std::optional<Message> DecodeResumeMessage(std::uint8_t base, int slot, std::string_view body) {
  // Size and time take 16 bytes, so the shortest body accepted is 17, with a name of one byte.
  if (base == Kind::ResumableAnnounce && body.size() > kSizeBytes + kTimeBytes) {
    return ResumableAnnounceMessage{
        slot,
        {.size = ReadBigEndian(body, 0, kSizeBytes), .name = std::string(body.substr(kSizeBytes + kTimeBytes))},
        static_cast<FileTime>(ReadBigEndian(body, kSizeBytes, kTimeBytes))};
  }
  if (base == Kind::ResumeAnswer && body.size() == kAnswerBody) {
    const FileCheck prefix{ReadBigEndian(body, 0, kSizeBytes),
                           static_cast<std::uint32_t>(ReadBigEndian(body, kSizeBytes, kCrcBytes))};
    return ResumeAnswerMessage{slot, {static_cast<KeptPart::State>(static_cast<std::uint8_t>(body.back())), prefix}};
  }
  if (base == Kind::ResumeStart && body.size() == kSizeBytes) return ResumeStartMessage{slot, ReadBigEndian(body, 0, kSizeBytes)};
  return std::nullopt;
}

std::uint32_t ReadRate(std::string_view body, std::size_t at) {
  return static_cast<std::uint32_t>(ReadBigEndian(body, at, kRateBytes));
}

std::optional<Message> DecodeRateMessage(std::uint8_t kind, std::string_view body) {
  if (kind == Kind::Rates && body.size() == 2 * kRateBytes) return RatesMessage{ReadRate(body, 0), ReadRate(body, kRateBytes)};
  // Signed, because a Rates message of the wrong length also gets here and gives 0x04 - 0x05 = -1,
  // which the next test refuses.
  const int step = kind - Kind::RateSwitch;
  if (step >= 0 && step <= static_cast<int>(RateStepMessage::Step::Proof) && body.size() == kRateBytes)
    return RateStepMessage{static_cast<RateStepMessage::Step>(step), ReadRate(body, 0)};
  return std::nullopt;
}

}  // namespace

Channel ChannelOf(const Message& message) {
  // The channel belongs to the message's type, not its value; the decay strips the const reference
  // so that the type's constant can be named.
  return std::visit([](const auto& m) { return std::decay_t<decltype(m)>::kChannel; }, message);
}

std::string EncodeMessage(const Message& message) { return std::visit(Encoder{}, message); }

std::string EncodeDataHeader(int slot, std::size_t bytes, bool compressed) {
  // Gives the header alone, so the data bytes must follow it, exactly as many as stated.
  return Header(SlotKind(compressed ? Kind::Compressed : Kind::Data, slot), bytes);
}

bool MessageFits(const Message& message) { return std::visit(Limits{}, message); }

std::optional<Message> DecodeMessage(std::uint8_t kind, std::string_view body) {
  std::optional<Message> message;
  if (kind == Kind::Nick) message = NickMessage{std::string(body)};
  if (kind == Kind::Typing) message = TypingMessage{};
  if (kind == Kind::Chat) message = ChatMessage{std::string(body)};
  // This range also takes in Farewell, so the line for Farewell has to come after it to set the
  // final result.
  if (kind >= Kind::Rates && kind < Kind::Announce) message = DecodeRateMessage(kind, body);
  if (kind == Kind::Farewell && body.empty()) message = FarewellMessage{};
  const int slot = SlotOfKind(kind);
  const auto base = static_cast<std::uint8_t>(kind & 0xF0);
  if (base != 0 && ValidSlot(slot)) message = DecodeSlotMessage(base, slot, body);
  // DecodeSlotMessage knows none of these bases and has just returned nothing for them. This line
  // must stay second, or that empty result would overwrite the decoded message.
  if (base >= Kind::ResumableAnnounce && ValidSlot(slot)) message = DecodeResumeMessage(base, slot, body);
  // A typing message has no field to show that a body came with it, so a stray body is refused
  // here.
  if (kind == Kind::Typing && !body.empty()) return std::nullopt;
  if (message && !MessageFits(*message)) return std::nullopt;
  return message;
}

// Takes bytes from the header or from the body, never from both in one call, and returns how many
// it took. The caller passes the rest again: a chat of 5 bytes arriving whole is taken as 3, then
// 5. Once the message is complete it takes nothing until Reset.
std::size_t MessageReader::Take(std::string_view bytes) {
  if (header_.size() < kMessageHeaderSize) {
    const std::size_t taken = std::min(bytes.size(), kMessageHeaderSize - header_.size());
    header_.append(bytes.substr(0, taken));
    if (header_.size() == kMessageHeaderSize) {
      kind_ = static_cast<std::uint8_t>(header_[0]);
      bodyLength_ = ReadBigEndian(header_, 1, 2);
    }
    return taken;
  }
  const std::size_t taken = std::min(bytes.size(), bodyLength_ - body_.size());
  body_.append(bytes.substr(0, taken));
  return taken;
}

bool MessageReader::Complete() const {
  // The header has to be checked as well, since after Reset the body and its stated length are
  // both zero and would already match. A message without a body is complete with its header.
  return header_.size() == kMessageHeaderSize && body_.size() == bodyLength_;
}

void MessageReader::Reset() {
  header_.clear();
  body_.clear();
  bodyLength_ = 0;
}
