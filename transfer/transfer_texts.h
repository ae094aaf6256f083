#pragma once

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
std::string UploadNoFreeSlotLine(std::string_view path);
std::string UploadNotOpenedLine(std::string_view error);

// Downloads.
std::string DownloadAcceptedLine(int slot, std::string_view name);
std::string DownloadNotCreatedLine(int slot, std::string_view error);
std::string DownloadNameRefusedLine(int slot, std::string_view name);
std::string DownloadWriteFailedLine(int slot, std::string_view name, std::string_view reason);
std::string DownloadSavedLine(int slot, std::string_view name);
// `reason` is empty when an earlier line has already said why.
std::string DownloadNotSavedLine(int slot, std::string_view name, std::string_view reason);
