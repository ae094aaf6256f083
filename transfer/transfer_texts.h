#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// Every text the file transfer shows: the dialog, the message box and the log lines. Slots are
// numbered 1 to 3; paths, names and reasons are UTF-8.

inline constexpr char kChooseFileTitle[] = "Yollamak İstediğiniz Dosyayı Seçiniz";
inline constexpr char kMissingFileMessage[] = "Belirtilen dosya yok! Lütfen tekrar deneyin!";

// Uploads.
std::string UploadStartedLine(int slot, std::string_view path);
std::string UploadSentLine(int slot, std::string_view path);
std::string UploadCutShortLine(int slot, std::string_view path);
// The file ended before the length it had when it was opened: `sent` of its `size` bytes went out.
std::string UploadShrankLine(int slot, std::string_view path, std::int64_t sent, std::int64_t size);
// The file grew while it was being sent; its `size` bytes at opening went out, as announced.
std::string UploadGrewLine(int slot, std::string_view path, std::int64_t size);
// The file waits for a free slot; `waiting` files wait, this one included.
std::string UploadQueuedLine(std::string_view path, std::size_t waiting);
// The `count` files of a folder wait to be sent with their places below it.
std::string UploadFolderQueuedLine(std::string_view folder, std::size_t count);
std::string UploadFolderEmptyLine(std::string_view folder);
// The legacy protocol carries one name per file, without folders.
std::string UploadFolderRefusedLine(std::string_view folder);
std::string UploadNotOpenedLine(std::string_view error);

// Downloads.
std::string DownloadAcceptedLine(int slot, std::string_view name);
std::string DownloadNotCreatedLine(int slot, std::string_view error);
std::string DownloadNameRefusedLine(int slot, std::string_view name);
std::string DownloadWriteFailedLine(int slot, std::string_view name, std::string_view reason);
std::string DownloadSavedLine(int slot, std::string_view name);
// Stored with what arrived, which is not what was announced: other than `announced` bytes, or
// `damaged` data packets that were not well formed.
std::string DownloadDamagedLine(int slot, std::string_view name, std::int64_t announced, std::int64_t received,
                                int damaged);
// The whole-file check the sender counted does not match the bytes that arrived.
std::string DownloadCheckFailedLine(int slot, std::string_view name);
// `reason` is empty when an earlier line has already said why.
std::string DownloadNotSavedLine(int slot, std::string_view name, std::string_view reason);
