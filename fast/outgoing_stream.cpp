/*
 * Gathers what is to be sent on each channel and hands it out in pieces cut to the room a caller
 * has. Messages are encoded at once into their channel's queue, while file data are read from the
 * upload sources during Take. In the transfer channel Take places the rest of a begun data message
 * first, then the queue, then new file data, so that no message is broken into by another. A
 * source is used by pointer and must live until its slot is closed.
 */
#include "fast/outgoing_stream.h"

#include <algorithm>
#include <optional>
#include <span>

namespace {

// Less room than this at the end of a payload is not worth a data message of its own.
constexpr std::size_t kLeastDataMessage = kMessageHeaderSize + 8;

}  // namespace

bool OutgoingStream::Queue(const Message& message) {
  if (!MessageFits(message)) return false;
  queues_[ChannelIndex(ChannelOf(message))] += EncodeMessage(message);
  return true;
}

// Counts what was handed out, what is carried and what is queued, as 1000 + 200 + 50 = 1250, and
// wraps at 32 bits. File data not yet read from a source are not in it.
std::uint32_t OutgoingStream::QueuedThrough(Channel channel) const {
  const std::size_t index = ChannelIndex(channel);
  const std::size_t carried = channel == kTransferChannel ? carried_.bytes.size() : 0;
  return nextOffset_[index] + static_cast<std::uint32_t>(carried + queues_[index].size());
}

// The slot is tested before anything is queued, so a refused upload leaves no announcement behind.
// The queue goes out ahead of new file data, which puts the announcement before the file's bytes.
bool OutgoingStream::StartUpload(int slot, const FileAnnouncement& file, UploadSource& source) {
  if (!ValidSlot(slot) || UploadBusy(slot)) return false;
  if (!Queue(AnnounceMessage{slot, file})) return false;
  return BeginUpload(slot, source, source.Sent().length + file.size);
}

bool OutgoingStream::BeginUpload(int slot, UploadSource& source, std::uint64_t size) {
  if (!ContinueUpload(slot, source)) return false;
  uploads_[static_cast<std::size_t>(slot)].compressibleThrough = size;
  return true;
}

bool OutgoingStream::ContinueUpload(int slot, UploadSource& source) {
  if (!ValidSlot(slot) || UploadBusy(slot)) return false;
  uploads_[static_cast<std::size_t>(slot)] = {.source = &source,
                                               .compressibleThrough = std::numeric_limits<std::uint64_t>::max(),
                                               .encoder = {}};
  return true;
}

bool OutgoingStream::UploadBusy(int slot) const {
  return ValidSlot(slot) && uploads_[static_cast<std::size_t>(slot)].source != nullptr;
}

bool OutgoingStream::StopUpload(int slot) {
  if (!UploadBusy(slot)) return false;
  Close(slot);
  return true;
}

// The encoder's last block must precede the close, and Sent() must be read before the slot is
// reset, which drops the source and frees the slot.
void OutgoingStream::Close(int slot) {
  Upload& upload = uploads_[static_cast<std::size_t>(slot)];
  if (const std::string end = upload.encoder.Finish(); !end.empty()) Queue(CompressedDataMessage{slot, end});
  Queue(CloseMessage{slot, upload.source->Sent()});
  upload = Upload{};
}

bool OutgoingStream::HasUploads() const {
  return std::any_of(uploads_.begin(), uploads_.end(), [](const Upload& upload) { return upload.source != nullptr; });
}

// An open upload counts even when its source has no more to give: the Take that finds this out may
// add no bytes and just queue the close.
bool OutgoingStream::Has(Channel channel) const {
  if (!queues_[ChannelIndex(channel)].empty()) return true;
  return channel == kTransferChannel && (!carried_.bytes.empty() || HasUploads());
}

OutgoingStream::Taken OutgoingStream::Take(Channel channel, std::size_t length, std::string& out) {
  const std::size_t index = ChannelIndex(channel);
  const std::size_t before = out.size();
  Taken taken;
  if (channel == kTransferChannel) Place(carried_, taken, length, out);
  TakeQueued(queues_[index], out, before + length - out.size());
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
  // uploadTurn_ outlasts the call, so the slots take turns across frames as well. The loop ends
  // when the room is too small or every slot in a row gave nothing. The least room also keeps the
  // subtraction of the header size in TakeFrom from wrapping.
  while (out.size() + kLeastDataMessage <= end && idleTurns < kSlotCount) {
    const int slot = uploadTurn_;
    uploadTurn_ = (uploadTurn_ + 1) % kSlotCount;
    idleTurns = TakeFrom(slot, taken, end - out.size(), out) ? 0 : idleTurns + 1;
  }
}

// The file's bytes are read straight into the frame's bytes, behind room for their header, and
// replaced there by their compressed form when that is shorter. A message longer than the room goes
// on in the next frame.
bool OutgoingStream::TakeFrom(int slot, Taken& taken, std::size_t room, std::string& out) {
  Upload& upload = uploads_[static_cast<std::size_t>(slot)];
  if (upload.source == nullptr) return false;
  const std::uint64_t sent = upload.source->Sent().length;
  // Taking the smaller value keeps this from wrapping: with 1200 bytes sent and a bound of 1000 it
  // is 0, and the read is sized for a plain body.
  const std::uint64_t compressible = upload.compressibleThrough - std::min(sent, upload.compressibleThrough);
  const int level = compressible > 0 ? compressionLevel_ : 0;
  const std::size_t plainRoom = std::min(room - kMessageHeaderSize, kMaxMessageBody);
  const std::size_t wanted = level > 0 ? std::min<std::uint64_t>(upload.encoder.BlockFor(plainRoom), compressible) : plainRoom;
  const std::size_t headerAt = out.size();
  out.resize(headerAt + kMessageHeaderSize + wanted);
  const std::size_t read = upload.source->Read(std::span<char>(out).subspan(headerAt + kMessageHeaderSize));
  out.resize(headerAt + kMessageHeaderSize + read);
  if (read == 0) {
    out.resize(headerAt);
    Close(slot);
    taken.finishedSlots.push_back(slot);
    return false;
  }
  const std::string_view block(out.data() + headerAt + kMessageHeaderSize, read);
  std::size_t body = read;
  if (std::optional<std::string> compressed = upload.encoder.Compress(block, level)) {
    body = compressed->size();
    out.replace(headerAt, std::string::npos, EncodeDataHeader(slot, body, true) + *compressed);
  } else {
    out.replace(headerAt, kMessageHeaderSize, EncodeDataHeader(slot, read));
  }
  // carried_ is empty by now, since Take placed it first and a message that did not fit whole
  // leaves no room for another turn. What Place cannot fit stays here for the next Take.
  carried_ = {.bytes = out.substr(headerAt), .fileBytes = read, .bodyBytes = body};
  out.resize(headerAt);
  Place(carried_, taken, room, out);
  return true;
}

void OutgoingStream::Place(BegunMessage& message, Taken& taken, std::size_t room, std::string& out) {
  const std::size_t all = message.bytes.size();
  const std::size_t placed = std::min(room, all);
  if (placed == 0) return;
  // A part is credited with its share, rounded down, and the last part with what is left, so the
  // sums come out exact. Of a 1003-byte message standing for 2000 file bytes, a first part of 500
  // counts 997 and the remaining 503 count 1003.
  const std::size_t fileBytes = placed == all ? message.fileBytes : message.fileBytes * placed / all;
  const std::size_t bodyBytes = placed == all ? message.bodyBytes : message.bodyBytes * placed / all;
  out.append(message.bytes, 0, placed);
  message.bytes.erase(0, placed);
  message.fileBytes -= fileBytes;
  message.bodyBytes -= bodyBytes;
  taken.fileBytes += fileBytes;
  taken.fileBodyBytes += bodyBytes;
}
