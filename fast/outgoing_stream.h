#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "fast/channel.h"
#include "fast/file_block_encoder.h"
#include "fast/messages.h"
#include "fast/upload_source.h"

// The sending side of the two message streams. Each message waits in the queue of its kind's
// channel (ChannelOf). A transfer frame takes the queued announcements and closes first and fills
// the rest with file data taken in turn from the busy upload slots, whose bytes wait in their files.
// Each channel counts the offsets of its stream. File data go compressed where that makes them
// smaller once a level is set; a data message longer than the room left in a frame goes on in the
// next one.
class OutgoingStream {
 public:
  // What went into a frame's bytes besides the stream bytes themselves.
  struct Taken {
    std::size_t fileBytes = 0;       // of the files, as read
    std::size_t fileBodyBytes = 0;   // the data messages' bodies that carry them, as sent
    std::vector<int> finishedSlots;  // uploads whose end was reached; their close is queued
  };

  // Queues a message; false when it breaks a limit (MessageFits).
  bool Queue(const Message& message);
  // Announces a file in a free upload slot and takes its bytes from `source` from then on. False
  // when the slot is busy or outside 0 to kSlotCount - 1, or the name breaks its limit.
  bool StartUpload(int slot, const FileAnnouncement& file, UploadSource& source);
  // Takes the bytes of a file announced before from `source` from now on, compressed up to the
  // file's `size`. False when the slot is busy or outside 0 to kSlotCount - 1.
  bool BeginUpload(int slot, UploadSource& source, std::uint64_t size);
  // Goes on with a file whose first bytes went before, without announcing it; its close tells what
  // the source says it handed over, those bytes included.
  bool ContinueUpload(int slot, UploadSource& source);
  bool UploadBusy(int slot) const;
  // The zstd level of the file data from now on; 0 sends them as they are.
  void SetCompressionLevel(int level) { compressionLevel_ = level; }
  // Ends the upload in `slot` where it is: its close, telling what was sent, follows what has gone
  // into frames. False when the slot is not busy.
  bool StopUpload(int slot);

  // The stream offset just past everything queued in `channel`, and just past what has gone into
  // frames.
  std::uint32_t QueuedThrough(Channel channel) const;
  std::uint32_t TakenThrough(Channel channel) const { return nextOffset_[ChannelIndex(channel)]; }

  // True when `channel` has something to send.
  bool Has(Channel channel) const;

  // Appends the next bytes of `channel`, at most `length`, to `out`: for the transfer channel the
  // queued messages first and then file data.
  Taken Take(Channel channel, std::size_t length, std::string& out);

 private:
  struct Upload {
    UploadSource* source = nullptr;
    // Bytes beyond the announced size go as they are: the peer decodes no more than it was told.
    std::uint64_t compressibleThrough = std::numeric_limits<std::uint64_t>::max();
    FileBlockEncoder encoder;
  };
  // A data message begun in one frame, and what is left of its file bytes and body.
  struct BegunMessage {
    std::string bytes;
    std::size_t fileBytes = 0;
    std::size_t bodyBytes = 0;
  };

  bool HasUploads() const;
  void TakeFileData(Taken& taken, std::size_t length, std::string& out);
  // True when it added bytes of the upload in `slot`; ends the upload at the end of its file.
  bool TakeFrom(int slot, Taken& taken, std::size_t room, std::string& out);
  // Queues the close of the upload in `slot` and frees the slot.
  void Close(int slot);

  // Moves up to `room` bytes of `message` to the end of `out`, with their share of its counts.
  static void Place(BegunMessage& message, Taken& taken, std::size_t room, std::string& out);
  // Moves up to `room` bytes of `queue` to the end of `bytes`.
  static void TakeQueued(std::string& queue, std::string& bytes, std::size_t room);

  std::array<std::string, kChannelCount> queues_;  // encoded messages not yet in a frame
  std::array<std::uint32_t, kChannelCount> nextOffset_{};
  BegunMessage carried_;  // the rest of a data message, ahead of everything queued after it
  int compressionLevel_ = 0;
  std::array<Upload, kSlotCount> uploads_{};
  int uploadTurn_ = 0;  // the slot served next
};
