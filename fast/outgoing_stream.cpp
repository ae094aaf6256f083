#include "fast/outgoing_stream.h"

#include <algorithm>

namespace {

// Less room than this at the end of a payload is not worth a data message of its own.
constexpr std::size_t kLeastDataMessage = kMessageHeaderSize + 8;

bool SlotInRange(int slot) { return slot >= 0 && slot < kSlotCount; }

}  // namespace

bool OutgoingStream::Queue(const Message& message) {
  if (!MessageFits(message)) return false;
  queues_[ChannelIndex(ChannelOf(message))] += EncodeMessage(message);
  return true;
}

std::uint32_t OutgoingStream::QueuedThrough(Channel channel) const {
  const std::size_t index = ChannelIndex(channel);
  return nextOffset_[index] + static_cast<std::uint32_t>(queues_[index].size());
}

bool OutgoingStream::StartUpload(int slot, const FileAnnouncement& file, UploadSource& source) {
  if (!SlotInRange(slot) || UploadBusy(slot)) return false;
  if (!Queue(AnnounceMessage{slot, file})) return false;
  return ContinueUpload(slot, source);
}

bool OutgoingStream::ContinueUpload(int slot, UploadSource& source) {
  if (!SlotInRange(slot) || UploadBusy(slot)) return false;
  uploads_[static_cast<std::size_t>(slot)] = &source;
  return true;
}

bool OutgoingStream::UploadBusy(int slot) const {
  return SlotInRange(slot) && uploads_[static_cast<std::size_t>(slot)] != nullptr;
}

bool OutgoingStream::StopUpload(int slot) {
  if (!UploadBusy(slot)) return false;
  Close(slot);
  return true;
}

void OutgoingStream::Close(int slot) {
  UploadSource*& source = uploads_[static_cast<std::size_t>(slot)];
  Queue(CloseMessage{slot, source->Sent()});
  source = nullptr;
}

bool OutgoingStream::HasUploads() const {
  return std::any_of(uploads_.begin(), uploads_.end(), [](const UploadSource* source) { return source != nullptr; });
}

bool OutgoingStream::Has(Channel channel) const {
  if (!queues_[ChannelIndex(channel)].empty()) return true;
  return channel == kTransferChannel && HasUploads();
}

OutgoingStream::Taken OutgoingStream::Take(Channel channel, std::size_t length, std::string& out) {
  const std::size_t index = ChannelIndex(channel);
  const std::size_t before = out.size();
  Taken taken;
  TakeQueued(queues_[index], out, length);
  if (channel == kTransferChannel) TakeFileData(taken, before + length, out);
  nextOffset_[index] += static_cast<std::uint32_t>(out.size() - before);
  return taken;
}

void OutgoingStream::TakeQueued(std::string& queue, std::string& bytes, std::size_t room) {
  const std::size_t taken = std::min(room, queue.size());
  bytes.append(queue, 0, taken);
  queue.erase(0, taken);
}

void OutgoingStream::TakeFileData(Taken& taken, std::size_t end, std::string& out) {
  int idleTurns = 0;
  while (out.size() + kLeastDataMessage <= end && idleTurns < kSlotCount) {
    const int slot = uploadTurn_;
    uploadTurn_ = (uploadTurn_ + 1) % kSlotCount;
    idleTurns = TakeFrom(slot, taken, end - out.size(), out) ? 0 : idleTurns + 1;
  }
}

// The file's bytes are read straight into the frame's bytes, behind room for their header.
bool OutgoingStream::TakeFrom(int slot, Taken& taken, std::size_t room, std::string& out) {
  UploadSource* source = uploads_[static_cast<std::size_t>(slot)];
  if (source == nullptr) return false;
  const std::size_t headerAt = out.size();
  const std::size_t wanted = std::min(room - kMessageHeaderSize, kMaxMessageBody);
  out.resize(headerAt + kMessageHeaderSize + wanted);
  const std::size_t read = source->Read(std::span<char>(out).subspan(headerAt + kMessageHeaderSize));
  out.resize(headerAt + kMessageHeaderSize + read);
  if (read == 0) {
    out.resize(headerAt);
    Close(slot);
    taken.finishedSlots.push_back(slot);
    return false;
  }
  out.replace(headerAt, kMessageHeaderSize, EncodeDataHeader(slot, read));
  taken.fileBytes += read;
  return true;
}
