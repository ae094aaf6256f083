#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "ports/file_access.h"
#include "ports/file_transfer.h"

// One outgoing file. Sizes and counts are 64-bit; only the size header is cut to 28 bits.
struct UploadSlot {
  bool active = false;
  std::unique_ptr<ReadableFile> file;
  std::int64_t size = 0;
  FileCheck sent;         // the file's bytes sent so far, which the fast mode's close carries on
  bool grew = false;      // more bytes were there at the end than at the start: they are not sent
  bool ended = false;     // a read has met the end: nothing more is sent
  bool cancelled = false;  // its user cancelled it: the legacy pump ends it on its next turn
  std::string path;       // local path of this slot's own file (UTF-8)
  // The name the peer is given (UTF-8): the path itself, or for a file sent with its folder its path
  // below the folder's parent ("fotoğraflar/2024/deniz.jpg").
  std::string sentName;

  std::int64_t sentBytes() const { return static_cast<std::int64_t>(sent.length); }
  FileAnnouncement Announcement() const { return {.size = static_cast<std::uint64_t>(size), .name = sentName}; }
};

// A file waiting on this side for a free upload slot.
struct QueuedUpload {
  std::string path;  // local path (UTF-8)
  std::string sentName;
};

// One incoming file.
struct DownloadSlot {
  bool active = false;
  std::unique_ptr<WritableFile> file;  // null when the file could not be created
  std::string path;                    // local name the file is stored under (UTF-8)
  // The file as the peer announced it; its size holds the legacy size header's 28 bits, the fast
  // mode's 64.
  FileAnnouncement announced;
  FileCheck received;      // the bytes received, checked against the fast mode's close
  int damagedPackets = 0;  // data packets whose payload was not 1 to 3 bytes in hex digits
  bool failed = false;  // the file could not be created or written: what arrives is discarded
  // One end cancelled it: its part is settled, and what arrives is dropped until the sender's close,
  // which frees the slot without another line.
  bool cancelled = false;

  std::int64_t receivedBytes() const { return static_cast<std::int64_t>(received.length); }
  // A cancelled file holds its slot until the sender's close, but nothing of it moves any more.
  bool receiving() const { return active && !cancelled; }
};

// The file transfer's own state: the slots both ways and the files waiting for an upload slot.
// Written only by the transfer; the session, the status bar and the fast mode read it.
struct TransferSlots {
  bool browseRequested = false;
  // Files dropped on the window and not yet served, oldest first (UTF-8 local paths). Each waits for
  // a browse turn of its own, as if it had been chosen in the dialog on that turn.
  std::deque<std::string> droppedPaths;
  // Files chosen or dropped while the three upload slots were busy, and the files of folders being
  // sent, oldest first: each starts as a slot frees up.
  std::deque<QueuedUpload> queuedUploads;
  std::array<UploadSlot, kSlotCount> uploads;
  std::array<DownloadSlot, kSlotCount> downloads;
};

// True while a file is being sent or received.
inline bool FilesMove(const TransferSlots& transfer) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (transfer.uploads[slot].active || transfer.downloads[slot].receiving()) return true;
  }
  return false;
}
