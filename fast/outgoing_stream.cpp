#include "fast/outgoing_stream.h"

#include <algorithm>

#include "fast/checks.h"

namespace {

// Less room than this at the end of a payload is not worth a data message of its own.
constexpr std::size_t kLeastDataMessage = kMessageHeaderSize + 8;

bool SlotInRange(int slot) { return slot >= 1 && slot <= kSlotCount; }

}  // namespace

bool OutgoingStream::Queue(const Message& message) {
  if (!MessageFits(message)) return false;
  // The rate change and the fate of received files travel with the chat: they are small and must
  // not wait behind file data.
  const bool transfer = std::holds_alternative<AnnounceMessage>(message) || std::holds_alternative<DataMessage>(message) ||
                        std::holds_alternative<CloseMessage>(message);
  (transfer ? transferQueue_ : chatQueue_) += EncodeMessage(message);
  return true;
}

std::uint32_t OutgoingStream::QueuedThrough(Channel channel) const {
  const std::string& queue = channel == Channel::Chat ? chatQueue_ : transferQueue_;
  return nextOffset_[static_cast<std::size_t>(channel)] + static_cast<std::uint32_t>(queue.size());
}

bool OutgoingStream::StartUpload(int slot, std::uint64_t size, std::string_view name, UploadSource& source) {
  if (!SlotInRange(slot) || UploadBusy(slot)) return false;
  if (!Queue(AnnounceMessage{slot, size, std::string(name)})) return false;
  return ContinueUpload(slot, {}, source);
}

bool OutgoingStream::ContinueUpload(int slot, FileCheck sentSoFar, UploadSource& source) {
  if (!SlotInRange(slot) || UploadBusy(slot)) return false;
  uploads_[static_cast<std::size_t>(slot - 1)] = Upload{.source = &source, .sent = sentSoFar};
  return true;
}

bool OutgoingStream::UploadBusy(int slot) const {
  return SlotInRange(slot) && uploads_[static_cast<std::size_t>(slot - 1)].source != nullptr;
}

bool OutgoingStream::StopUpload(int slot) {
  if (!UploadBusy(slot)) return false;
  Close(static_cast<std::size_t>(slot - 1));
  return true;
}

void OutgoingStream::Close(std::size_t index) {
  Upload& upload = uploads_[index];
  transferQueue_ += EncodeMessage(CloseMessage{static_cast<int>(index) + 1, upload.sent});
  upload = Upload{};
}

bool OutgoingStream::HasUploads() const {
  return std::any_of(uploads_.begin(), uploads_.end(), [](const Upload& u) { return u.source != nullptr; });
}

bool OutgoingStream::Has(Channel channel) const {
  if (channel == Channel::Chat) return !chatQueue_.empty();
  return !transferQueue_.empty() || HasUploads();
}

OutgoingStream::Payload OutgoingStream::Next(Channel channel, std::size_t length) {
  std::uint32_t& offset = nextOffset_[static_cast<std::size_t>(channel)];
  Payload payload{.channel = channel, .offset = offset, .bytes = {}, .fileBytes = 0, .finishedSlots = {}};
  if (channel == Channel::Chat) {
    TakeQueued(chatQueue_, payload.bytes, length);
  } else {
    TakeQueued(transferQueue_, payload.bytes, length);
    TakeFileData(payload, length);
  }
  offset += static_cast<std::uint32_t>(payload.bytes.size());
  return payload;
}

void OutgoingStream::TakeQueued(std::string& queue, std::string& bytes, std::size_t room) {
  const std::size_t taken = std::min(room, queue.size());
  bytes.append(queue, 0, taken);
  queue.erase(0, taken);
}

void OutgoingStream::TakeFileData(Payload& payload, std::size_t length) {
  std::size_t idleTurns = 0;
  while (payload.bytes.size() + kLeastDataMessage <= length && idleTurns < uploads_.size()) {
    const std::size_t index = uploadTurn_;
    uploadTurn_ = (uploadTurn_ + 1) % uploads_.size();
    idleTurns = TakeFrom(index, payload, length - payload.bytes.size()) ? 0 : idleTurns + 1;
  }
}

bool OutgoingStream::TakeFrom(std::size_t index, Payload& payload, std::size_t room) {
  Upload& upload = uploads_[index];
  if (upload.source == nullptr) return false;
  const int slot = static_cast<int>(index) + 1;
  std::string bytes(std::min(room - kMessageHeaderSize, kMaxMessageBody), '\0');
  bytes.resize(upload.source->Read(bytes));
  if (bytes.empty()) {
    Close(index);
    payload.finishedSlots.push_back(slot);
    return false;
  }
  upload.sent.length += bytes.size();
  upload.sent.crc32 = Crc32(bytes, upload.sent.crc32);
  payload.bytes += EncodeDataHeader(slot, bytes.size());
  payload.bytes += bytes;
  payload.fileBytes += bytes.size();
  return true;
}
