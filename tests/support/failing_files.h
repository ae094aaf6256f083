#pragma once

#include <cerrno>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "ports/file_access.h"

// File access that hands every call to real file access, except the failures a test asks for: a
// file that cannot be opened or created, a read error or a full disk after some bytes, a close that
// does not get the bytes to the disk.
class FailingFiles final : public FileAccess {
 public:
  explicit FailingFiles(FileAccess& real) : real_(real) {}

  std::set<std::string> refuseOpen;                     // paths
  std::map<std::string, std::uint64_t> readFailsAfter;  // path -> bytes read before the error
  std::set<std::string> refuseCreate;                   // names
  bool readOnly = false;  // every creation refused, as on a file system mounted read-only
  std::map<std::string, std::uint64_t> diskFullAfter;   // name -> bytes written before it is full
  std::set<std::string> closeFails;                     // names

  bool Exists(const std::string& path) override { return real_.Exists(path); }
  bool IsFolder(const std::string& path) override { return real_.IsFolder(path); }
  std::vector<std::string> FilesBelow(const std::string& folder) override { return real_.FilesBelow(folder); }
  bool IsWorkingFile(const std::string& name, const std::string& path) override {
    return real_.IsWorkingFile(name, path);
  }

  OpenResult<ReadableFile> OpenForReading(const std::string& path) override {
    if (refuseOpen.contains(path)) {
      return {nullptr, "Dosya okunmak üzere açılamadı {" + path + "}: erişim izni yok", EACCES};
    }
    OpenResult<ReadableFile> opened = real_.OpenForReading(path);
    const auto limit = readFailsAfter.find(path);
    if (opened.file && limit != readFailsAfter.end()) {
      opened.file = std::make_unique<BrokenReader>(std::move(opened.file), limit->second);
    }
    return opened;
  }

  OpenResult<WritableFile> CreateForWriting(const std::string& name, Existing existing) override {
    if (refuseCreate.contains(name)) {
      return {nullptr, "Dosya çalışma klasöründe oluşturulamadı {" + name + "}: erişim izni yok", EACCES};
    }
    if (readOnly) {
      return {nullptr, "Dosya çalışma klasöründe oluşturulamadı {" + name + "}: dosya sistemi salt okunur", EROFS};
    }
    OpenResult<WritableFile> created = real_.CreateForWriting(name, existing);
    if (!created.file) return created;
    const auto limit = diskFullAfter.find(name);
    const std::optional<std::uint64_t> room =
        limit == diskFullAfter.end() ? std::nullopt : std::optional(limit->second);
    if (room || closeFails.contains(name)) {
      created.file = std::make_unique<BrokenWriter>(std::move(created.file), room, closeFails.contains(name));
    }
    return created;
  }

 private:
  class BrokenReader final : public ReadableFile {
   public:
    BrokenReader(std::unique_ptr<ReadableFile> file, std::uint64_t good)
        : file_(std::move(file)), good_(good) {}
    std::uint64_t Length() const override { return file_->Length(); }
    std::optional<std::uint8_t> ReadByte() override {
      if (good_ == 0) {
        failed_ = true;
        return std::nullopt;
      }
      --good_;
      return file_->ReadByte();
    }
    bool ReadFailed() const override { return failed_; }

   private:
    std::unique_ptr<ReadableFile> file_;
    std::uint64_t good_;
    bool failed_ = false;
  };

  class BrokenWriter final : public WritableFile {
   public:
    BrokenWriter(std::unique_ptr<WritableFile> file, std::optional<std::uint64_t> room, bool closeFails)
        : file_(std::move(file)), room_(room), closeFails_(closeFails) {}
    bool WriteByte(std::uint8_t byte) override {
      if (room_ == std::uint64_t{0}) reason_ = "diskte yer kalmadı";
      if (!reason_.empty()) return false;
      if (room_) --*room_;
      return file_->WriteByte(byte);
    }
    bool Flush() override { return reason_.empty() && file_->Flush(); }
    bool Close() override {
      const bool closed = file_->Close();  // the bytes that were accepted stay on the disk
      if (closeFails_ && reason_.empty()) reason_ = "giriş/çıkış hatası";
      return closed && reason_.empty();
    }
    std::string FailureReason() const override { return reason_; }

   private:
    std::unique_ptr<WritableFile> file_;
    std::optional<std::uint64_t> room_;
    bool closeFails_;
    std::string reason_;
  };

  FileAccess& real_;
};
