#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "fast/channel.h"
#include "ports/file_transfer.h"

// The messages that cross in the fast mode. They follow one another in the ordered byte stream of
// their channel, which the frames carry in pieces; a message may span frames. Each is a kind byte, a
// 16-bit body length and the body.
//
// Each kind names its channel: the chat, the rate change and the fate of received files go in the
// chat channel, served first, since they are small and must not wait behind file data; the
// announcements, file data and closes go in the transfer channel.
inline constexpr Channel kChatChannel = kChannels[0];
inline constexpr Channel kTransferChannel = kChannels[1];

inline constexpr std::size_t kMessageHeaderSize = 3;
inline constexpr std::size_t kMaxMessageBody = 0xFFFF;
inline constexpr std::size_t kMaxTextBytes = kMaxMessageBody;  // a nickname or a chat message, UTF-8
inline constexpr std::size_t kMaxNameBytes = 4096;             // a file name, UTF-8

struct NickMessage {
  static constexpr Channel kChannel = kChatChannel;
  std::string text;
  friend bool operator==(const NickMessage&, const NickMessage&) = default;
};
struct TypingMessage {
  static constexpr Channel kChannel = kChatChannel;
  friend bool operator==(const TypingMessage&, const TypingMessage&) = default;
};
struct ChatMessage {
  static constexpr Channel kChannel = kChatChannel;
  std::string text;
  friend bool operator==(const ChatMessage&, const ChatMessage&) = default;
};
// Slots are 0 to kSlotCount - 1 (1 to 3 in the kind byte): the sender's upload slot, which is the
// receiver's download slot.
struct AnnounceMessage {
  static constexpr Channel kChannel = kTransferChannel;
  int slot = 0;
  FileAnnouncement file;
  friend bool operator==(const AnnounceMessage&, const AnnounceMessage&) = default;
};
struct DataMessage {
  static constexpr Channel kChannel = kTransferChannel;
  int slot = 0;
  std::string bytes;
  friend bool operator==(const DataMessage&, const DataMessage&) = default;
};
// File data as a block of the slot's zstd frames, for a peer that takes them: it decodes to at most
// kMaxCompressedBlock bytes of the file.
struct CompressedDataMessage {
  static constexpr Channel kChannel = kTransferChannel;
  int slot = 0;
  std::string block;
  friend bool operator==(const CompressedDataMessage&, const CompressedDataMessage&) = default;
};
inline constexpr std::size_t kMaxCompressedBlock = kMaxMessageBody;
struct CloseMessage {
  static constexpr Channel kChannel = kTransferChannel;
  int slot = 0;
  FileCheck check;
  friend bool operator==(const CloseMessage&, const CloseMessage&) = default;
};

struct OutcomeMessage {
  static constexpr Channel kChannel = kChatChannel;
  int slot = 0;
  FileOutcome outcome = FileOutcome::Stored;
  std::string reason;  // UTF-8, for the sender's user; may be empty
  friend bool operator==(const OutcomeMessage&, const OutcomeMessage&) = default;
};

// A transfer ended early by one of its ends, told only to a peer that takes it (offer flag bit 3);
// slots as above. The sender of a file cancels its upload in the transfer stream, just ahead of the
// slot's close; the receiver cancels its download in the chat stream, as it tells outcomes, and the
// sender stops sending it. One kind carries both: its body says whose side of the slot it ends.
struct UploadCancelMessage {
  static constexpr Channel kChannel = kTransferChannel;
  int slot = 0;
  friend bool operator==(const UploadCancelMessage&, const UploadCancelMessage&) = default;
};
struct DownloadCancelMessage {
  static constexpr Channel kChannel = kChatChannel;
  int slot = 0;
  friend bool operator==(const DownloadCancelMessage&, const DownloadCancelMessage&) = default;
};

// The rate change: each end that may raise the line rate states the highest it is allowed and a
// number that picks which end proposes; the proposer asks for a rate, the other end answers that it
// switches, and both prove the new rate with a proof message sent at it. They travel in the chat
// stream; an end that does not know them skips them by their length.
struct RatesMessage {
  static constexpr Channel kChannel = kChatChannel;
  std::uint32_t highest = 0;   // baud
  std::uint32_t tiebreak = 0;  // the end with the larger number proposes
  friend bool operator==(const RatesMessage&, const RatesMessage&) = default;
};
struct RateStepMessage {
  static constexpr Channel kChannel = kChatChannel;
  enum class Step { Switch, Answer, Proof };
  Step step = Step::Switch;
  std::uint32_t baud = 0;
  friend bool operator==(const RateStepMessage&, const RateStepMessage&) = default;
};

// Resuming, between ends that both said so in their offers: the announcement carries the file's
// date as well; its receiver answers, in the chat stream, with what it keeps of that file, and the
// sender, having checked that against its file, says where its data start before it sends any.
struct ResumableAnnounceMessage {
  static constexpr Channel kChannel = kTransferChannel;
  int slot = 0;
  FileAnnouncement file;
  FileTime modified = 0;
  friend bool operator==(const ResumableAnnounceMessage&, const ResumableAnnounceMessage&) = default;
};
struct ResumeAnswerMessage {
  static constexpr Channel kChannel = kChatChannel;
  int slot = 0;
  KeptPart kept;
  friend bool operator==(const ResumeAnswerMessage&, const ResumeAnswerMessage&) = default;
};
struct ResumeStartMessage {
  static constexpr Channel kChannel = kTransferChannel;
  int slot = 0;
  std::uint64_t offset = 0;
  friend bool operator==(const ResumeStartMessage&, const ResumeStartMessage&) = default;
};

// The sender is ending in order (its user closed it, or it was told to end): nothing more of it will
// come, and the receiver need not wait for it to come back.
struct FarewellMessage {
  static constexpr Channel kChannel = kChatChannel;
  friend bool operator==(const FarewellMessage&, const FarewellMessage&) = default;
};

using Message = std::variant<NickMessage, TypingMessage, FarewellMessage, ChatMessage, AnnounceMessage, DataMessage, CloseMessage,
                             OutcomeMessage, RatesMessage, RateStepMessage, CompressedDataMessage,
                             UploadCancelMessage, DownloadCancelMessage,
                             ResumableAnnounceMessage, ResumeAnswerMessage, ResumeStartMessage>;

// The channel whose stream carries `message`.
Channel ChannelOf(const Message& message);

// The message as it goes into the stream. The caller keeps within the limits (MessageFits).
std::string EncodeMessage(const Message& message);
// The header of a data message of `bytes` bytes for `slot`, which the bytes then follow; of a
// compressed one when `compressed`.
std::string EncodeDataHeader(int slot, std::size_t bytes, bool compressed = false);

// True when `message` keeps within the limits a receiver checks.
bool MessageFits(const Message& message);

// The message of kind `kind` with `body`; nothing for an unknown kind, a slot outside 1 to 3 in the
// kind byte, or a body whose length the kind does not allow.
std::optional<Message> DecodeMessage(std::uint8_t kind, std::string_view body);

// Splits the stream, given in pieces of any length, into messages. It holds at most one message.
class MessageReader {
 public:
  template <typename Handler>
  void Feed(std::string_view bytes, Handler&& onMessage) {
    while (!bytes.empty()) {
      const std::size_t taken = Take(bytes);
      bytes.remove_prefix(taken);
      if (!Complete()) continue;
      if (std::optional<Message> message = DecodeMessage(kind_, body_)) {
        onMessage(std::move(*message));
      } else {
        ++rejected_;
      }
      Reset();
    }
  }

  std::size_t rejected() const { return rejected_; }
  std::size_t heldBytes() const { return header_.size() + body_.size(); }

 private:
  std::size_t Take(std::string_view bytes);
  bool Complete() const;
  void Reset();

  std::string header_;
  std::string body_;
  std::uint8_t kind_ = 0;
  std::size_t bodyLength_ = 0;
  std::size_t rejected_ = 0;
};
