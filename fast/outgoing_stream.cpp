#include "fast/outgoing_stream.h"

#include <algorithm>
#include <optional>
#include <span>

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
                        std::holds_alternative<CompressedDataMessage>(message) || std::holds_alternative<CloseMessage>(message);
  (transfer ? transferQueue_ : chatQueue_) += EncodeMessage(message);
  return true;
}

std::uint32_t OutgoingStream::QueuedThrough(Channel channel) const {
  const std::size_t queued = channel == Channel::Chat ? chatQueue_.size() : carried_.bytes.size() + transferQueue_.size();
  return nextOffset_[static_cast<std::size_t>(channel)] + static_cast<std::uint32_t>(queued);
}

bool OutgoingStream::StartUpload(int slot, std::uint64_t size, std::string_view name, UploadSource& source) {
  if (!SlotInRange(slot) || UploadBusy(slot)) return false;
  if (!Queue(AnnounceMessage{slot, size, std::string(name)})) return false;
  ContinueUpload(slot, {}, source);
  uploads_[static_cast<std::size_t>(slot - 1)].compressibleThrough = size;
  return true;
}

bool OutgoingStream::ContinueUpload(int slot, FileCheck sentSoFar, UploadSource& source) {
  if (!SlotInRange(slot) || UploadBusy(slot)) return false;
  uploads_[static_cast<std::size_t>(slot - 1)] = Upload{.source = &source,
                                                        .sent = sentSoFar,
                                                        .compressibleThrough = std::numeric_limits<std::uint64_t>::max(),
                                                        .encoder = {}};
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
  const int slot = static_cast<int>(index) + 1;
  if (const std::string end = upload.encoder.Finish(); !end.empty()) {
    transferQueue_ += EncodeMessage(CompressedDataMessage{slot, end});
  }
  transferQueue_ += EncodeMessage(CloseMessage{slot, upload.sent});
  upload = Upload{};
}

bool OutgoingStream::HasUploads() const {
  return std::any_of(uploads_.begin(), uploads_.end(), [](const Upload& u) { return u.source != nullptr; });
}

bool OutgoingStream::Has(Channel channel) const {
  if (channel == Channel::Chat) return !chatQueue_.empty();
  return !carried_.bytes.empty() || !transferQueue_.empty() || HasUploads();
}

OutgoingStream::Payload OutgoingStream::Next(Channel channel, std::size_t length) {
  std::uint32_t& offset = nextOffset_[static_cast<std::size_t>(channel)];
  Payload payload{.channel = channel, .offset = offset, .bytes = {}, .fileBytes = 0, .fileBodyBytes = 0, .finishedSlots = {}};
  if (channel == Channel::Chat) {
    TakeQueued(chatQueue_, payload.bytes, length);
  } else {
    Place(carried_, payload, length);
    TakeQueued(transferQueue_, payload.bytes, length - payload.bytes.size());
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

// The file's bytes are read straight into the payload, behind room for their header, and replaced
// there by their compressed form when that is shorter. A message longer than the room goes on in the
// next payload.
bool OutgoingStream::TakeFrom(std::size_t index, Payload& payload, std::size_t room) {
  Upload& upload = uploads_[index];
  if (upload.source == nullptr) return false;
  const int slot = static_cast<int>(index) + 1;
  const std::uint64_t compressible = upload.compressibleThrough - std::min(upload.sent.length, upload.compressibleThrough);
  const int level = compressible > 0 ? compressionLevel_ : 0;
  const std::size_t plainRoom = std::min(room - kMessageHeaderSize, kMaxMessageBody);
  const std::size_t wanted = level > 0 ? std::min<std::uint64_t>(upload.encoder.BlockFor(plainRoom), compressible) : plainRoom;
  std::string& out = payload.bytes;
  const std::size_t headerAt = out.size();
  out.resize(headerAt + kMessageHeaderSize + wanted);
  const std::size_t read = upload.source->Read(std::span<char>(out).subspan(headerAt + kMessageHeaderSize));
  out.resize(headerAt + kMessageHeaderSize + read);
  if (read == 0) {
    out.resize(headerAt);
    Close(index);
    payload.finishedSlots.push_back(slot);
    return false;
  }
  const std::string_view block(out.data() + headerAt + kMessageHeaderSize, read);
  upload.sent.length += read;
  upload.sent.crc32 = Crc32(block, upload.sent.crc32);
  std::size_t body = read;
  if (std::optional<std::string> compressed = upload.encoder.Compress(block, level)) {
    body = compressed->size();
    out.replace(headerAt, std::string::npos, EncodeDataHeader(slot, body, true) + *compressed);
  } else {
    out.replace(headerAt, kMessageHeaderSize, EncodeDataHeader(slot, read));
  }
  carried_ = {.bytes = out.substr(headerAt), .fileBytes = read, .bodyBytes = body};
  out.resize(headerAt);
  Place(carried_, payload, room);
  return true;
}

void OutgoingStream::Place(BegunMessage& message, Payload& payload, std::size_t room) {
  const std::size_t all = message.bytes.size();
  const std::size_t taken = std::min(room, all);
  if (taken == 0) return;
  const std::size_t fileBytes = taken == all ? message.fileBytes : message.fileBytes * taken / all;
  const std::size_t bodyBytes = taken == all ? message.bodyBytes : message.bodyBytes * taken / all;
  payload.bytes.append(message.bytes, 0, taken);
  message.bytes.erase(0, taken);
  message.fileBytes -= fileBytes;
  message.bodyBytes -= bodyBytes;
  payload.fileBytes += fileBytes;
  payload.fileBodyBytes += bodyBytes;
}
