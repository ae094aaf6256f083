#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// Every text the file transfer shows: the dialog, the message box and the log lines. Slots are
// numbered 1 to 3; paths, names and reasons are UTF-8.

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
std::string UploadNoFreeSlotLine(std::string_view path);
std::string UploadNotOpenedLine(std::string_view error);

// Downloads.
std::string DownloadAcceptedLine(int slot, std::string_view name);
std::string DownloadNotCreatedLine(int slot, std::string_view error);
std::string DownloadNameRefusedLine(int slot, std::string_view name);
std::string DownloadWriteFailedLine(int slot, std::string_view name, std::string_view reason);
std::string DownloadSavedLine(int slot, std::string_view name);
// Stored whole, but longer than announced: `received` bytes came where `announced` were told.
std::string DownloadLongerLine(int slot, std::string_view name, std::int64_t announced, std::int64_t received);
// Stored with what arrived, which is not what was announced: other than `announced` bytes, or
// `damaged` data packets that were not well formed.
std::string DownloadDamagedLine(int slot, std::string_view name, std::int64_t announced, std::int64_t received,
                                int damaged);
// The whole-file check the sender counted does not match the bytes that arrived.
std::string DownloadCheckFailedLine(int slot, std::string_view name);
// `reason` is empty when an earlier line has already said why.
std::string DownloadNotSavedLine(int slot, std::string_view name, std::string_view reason);

// The peer went while the file was in flight: `done` of its `size` bytes had been sent or received.
std::string UploadPeerGoneLine(int slot, std::string_view path, std::int64_t done, std::int64_t size);
std::string DownloadPeerGoneLine(int slot, std::string_view name, std::int64_t done, std::int64_t size);
