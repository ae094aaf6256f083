#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "transfer/canceller.h"

// Every text the file transfer shows: the dialog, the message box and the log lines. Slots are
// 0..2, shown as 1 to 3; paths, names and reasons are UTF-8.

inline constexpr char kChooseFileTitle[] = "Yollamak İstediğiniz Dosyayı Seçiniz";
inline constexpr char kMissingFileMessage[] = "Belirtilen dosya yok! Lütfen tekrar deneyin!";

// The titles of the news of a finished file, and its text: the log line without its tags.
inline constexpr char kUploadEndedTitle[] = "Dosya yollaması bitti";
inline constexpr char kDownloadEndedTitle[] = "Dosya alımı bitti";
std::string_view WithoutTags(std::string_view line);

// Uploads.
std::string UploadStartedLine(int slot, std::string_view path);
std::string UploadSentLine(int slot, std::string_view path);
std::string UploadCutShortLine(int slot, std::string_view path);
// The file ended before the length it had when it was opened: `sent` of its `size` bytes went out.
std::string UploadShrankLine(int slot, std::string_view path, std::int64_t sent, std::int64_t size);
// The file grew while it was being sent; its `size` bytes at opening went out, as announced.
std::string UploadGrewLine(int slot, std::string_view path, std::int64_t size);
// The peer could not store the file and said why (`reason`, possibly empty, already fit to show).
// `stopped`: it was still being sent, and its sending stopped there.
std::string UploadNotStoredLine(int slot, std::string_view path, std::string_view reason, bool stopped);
// The peer stored the file with what arrived, which is not what was sent.
std::string UploadNotWholeLine(int slot, std::string_view path);
// The file waits for a free slot; `waiting` files wait, this one included.
std::string UploadQueuedLine(std::string_view path, std::size_t waiting);
// The `count` files of a folder wait to be sent with their places below it.
std::string UploadFolderQueuedLine(std::string_view folder, std::size_t count);
std::string UploadFolderEmptyLine(std::string_view folder);
// The legacy protocol carries one name per file, without folders.
std::string UploadFolderRefusedLine(std::string_view folder);
// The file could not be opened; `reason` is its file access's.
std::string UploadNotOpenedLine(std::string_view path, std::string_view reason);

// Downloads.
std::string DownloadAcceptedLine(int slot, std::string_view name);
std::string DownloadNotCreatedLine(int slot, std::string_view name, std::string_view reason);
// Why a file is not stored, as its receiver tells the sender too: a refused name, a failed creation
// or write. `reason` is the file access's.
std::string DownloadNameRefusedReason(std::string_view name);
std::string DownloadNotCreatedReason(std::string_view name, std::string_view reason);
std::string DownloadWriteFailedReason(std::string_view name, std::string_view reason);
std::string DownloadNameRefusedLine(int slot, std::string_view name);
std::string DownloadWriteFailedLine(int slot, std::string_view name, std::string_view reason);
std::string DownloadSavedLine(int slot, std::string_view name);
// Stored whole, but longer than announced: `received` bytes came where `announced` were told.
std::string DownloadLongerLine(int slot, std::string_view name, std::uint64_t announced, std::uint64_t received);

// What arrived against what was announced.
struct ReceivedCount {
  std::uint64_t announced = 0;
  std::uint64_t received = 0;
  bool sizeDiffers = false;
  int damagedPackets = 0;  // data packets that were not well formed
};
// Stored with what arrived, which is not what was announced: another number of bytes, or damaged
// data packets.
std::string DownloadDamagedLine(int slot, std::string_view name, const ReceivedCount& count);

// What of the sender's close did not match the bytes that arrived: its count, its CRC-32, or both.
struct CloseMismatch {
  std::uint64_t sentCount = 0;
  std::uint64_t receivedCount = 0;
  bool countMatches = true;
  bool crcMatches = true;
};
std::string DownloadCheckFailedLine(int slot, std::string_view name, const CloseMismatch& mismatch);
// A new file was announced in the slot before the sender closed this one.
std::string DownloadNotClosedLine(int slot, std::string_view name);
// `reason` is empty when an earlier line has already said why.
std::string DownloadNotSavedLine(int slot, std::string_view name, std::string_view reason);

// A transfer cancelled by `by`: `done` of its `size` bytes had been sent or received. For a download,
// `part` says what became of what arrived (DownloadPart...).
std::string UploadCancelledLine(int slot, std::string_view path, Canceller by, std::int64_t done, std::int64_t size);
std::string DownloadCancelledLine(int slot, std::string_view name, Canceller by, std::int64_t done, std::uint64_t size,
                                  std::string_view part);
std::string DownloadPartKept();
std::string DownloadPartRemoved();
std::string DownloadPartNone();
// `reason` is the file access's.
std::string DownloadPartNotKept(std::string_view reason);
std::string DownloadPartNotRemoved(std::string_view reason);
// Why the file is not stored, as its receiver tells a sender that hears no cancel.
std::string DownloadCancelledReason(std::string_view name);
// Every byte of the file has gone; only the peer's word of it is awaited.
std::string UploadCancelTooLateLine(int slot, std::string_view path);

// The peer went while the file was in flight: `done` of its `size` bytes had been sent or received.
std::string UploadPeerGoneLine(int slot, std::string_view path, std::int64_t done, std::int64_t size);
std::string DownloadPeerGoneLine(int slot, std::string_view name, std::int64_t done, std::uint64_t size);
