#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fast/file_block_encoder.h"
#include "fast/frame_codec.h"
#include "fast/messages.h"
#include "fast/upload_source.h"

// The sending side of the two message streams. Chat messages wait in the chat queue and travel in
// frames of their own, which the session sends ahead of any transfer frame. Announcements
// and closes wait in the transfer queue; a transfer frame takes them first and fills the rest with
// file data taken in turn from the busy upload slots, whose bytes wait in their files. Each channel
// counts the offsets of its stream. File data go compressed where that makes them smaller once a
// level is set; a data message longer than the room left in a payload goes on in the next one.
class OutgoingStream {
 public:
  struct Payload {
    Channel channel = Channel::Chat;
    std::uint32_t offset = 0;  // of the first byte in the channel's stream
    std::string bytes;         // empty when there was nothing to send
    std::size_t fileBytes = 0;       // of the files, as read
    std::size_t fileBodyBytes = 0;   // the data messages' bodies that carry them, as sent
    std::vector<int> finishedSlots;  // uploads whose end was reached; their close is queued
  };

  // Queues a message; false when it breaks a limit (MessageFits).
  bool Queue(const Message& message);
  // Announces a file in a free upload slot and takes its bytes from `source` from then on. False
  // when the slot is busy or outside 1 to 3, or the name breaks its limit.
  bool StartUpload(int slot, std::uint64_t size, std::string_view name, UploadSource& source);
  // Goes on with a file whose first bytes went before, without announcing it; its close counts them.
  bool ContinueUpload(int slot, FileCheck sentSoFar, UploadSource& source);
  bool UploadBusy(int slot) const;
  // The zstd level of the file data from now on; 0 sends them as they are.
  void SetCompressionLevel(int level) { compressionLevel_ = level; }
  // Ends the upload in `slot` where it is: its close, counting what was sent, follows what has gone
  // into payloads. False when the slot is not busy.
  bool StopUpload(int slot);

  // The stream offset just past everything queued in `channel`, and just past what has gone into
  // payloads.
  std::uint32_t QueuedThrough(Channel channel) const;
  std::uint32_t TakenThrough(Channel channel) const { return nextOffset_[static_cast<std::size_t>(channel)]; }

  // True when `channel` has something to send.
  bool Has(Channel channel) const;

  // The next payload of `channel`, at most `length` bytes: for the transfer channel the queued
  // messages first and then file data.
  Payload Next(Channel channel, std::size_t length);

 private:
  struct Upload {
    UploadSource* source = nullptr;
    FileCheck sent;
    // Bytes beyond the announced size go as they are: the peer decodes no more than it was told.
    std::uint64_t compressibleThrough = std::numeric_limits<std::uint64_t>::max();
    FileBlockEncoder encoder;
  };
  // A data message begun in one payload, and what is left of its file bytes and body.
  struct BegunMessage {
    std::string bytes;
    std::size_t fileBytes = 0;
    std::size_t bodyBytes = 0;
  };

  bool HasUploads() const;
  void TakeFileData(Payload& payload, std::size_t length);
  // True when it added bytes of the upload in `index`; ends the upload at the end of its file.
  bool TakeFrom(std::size_t index, Payload& payload, std::size_t room);
  // Queues the close of the upload in `index` and frees its slot.
  void Close(std::size_t index);
  // Moves up to `room` bytes of `message` to the end of the payload, with their share of its counts.
  static void Place(BegunMessage& message, Payload& payload, std::size_t room);

  // Moves up to `room` bytes of `queue` to the end of `bytes`.
  static void TakeQueued(std::string& queue, std::string& bytes, std::size_t room);

  std::string chatQueue_;      // encoded messages not yet in a frame
  std::string transferQueue_;
  BegunMessage carried_;  // the rest of a data message, ahead of everything queued after it
  int compressionLevel_ = 0;
  std::array<std::uint32_t, 2> nextOffset_{};
  std::array<Upload, kSlotCount> uploads_{};
  std::size_t uploadTurn_ = 0;  // the slot index served next
};
