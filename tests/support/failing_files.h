/*
 * Wraps another FileAccess and settles at each opening whether a file is refused, handed on as it
 * is, or put inside a reader or writer that fails later. The public sets and maps are looked up at
 * that moment, so a test fills them before the file is opened; changing them afterwards leaves
 * files already open as they were. A refusal comes before the real call, so a refused creation
 * leaves the disk untouched. The wrappers own the real file and pass bytes through to it until
 * their limit is reached.
 */
#pragma once

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>

#include "ports/file_access.h"

// File access that hands every call to real file access, except the failures a test asks for: a
// file that cannot be opened or created, a read error or a full disk after some bytes, a close that
// does not get the bytes to the disk.
class FailingFiles final : public FileAccess {
 public:
  explicit FailingFiles(FileAccess& real) : real_(real) {}

  std::set<std::string> refuseOpen;                     // paths
  // Counted from the offset the file is opened at, and afresh at each opening.
  std::map<std::string, std::uint64_t> readFailsAfter;  // path -> bytes read before the error
  std::set<std::string> refuseCreate;                   // names
  bool readOnly = false;  // every creation refused, as on a file system mounted read-only
  // Room belongs to one opening of one file, and bytes already there do not count: with 10 here,
  // appending to a file of 100 bytes accepts 10 more.
  std::map<std::string, std::uint64_t> diskFullAfter;   // name -> bytes written before it is full
  std::set<std::string> closeFails;                     // names

  bool Exists(const std::string& path) override { return real_.Exists(path); }
  bool IsFolder(const std::string& path) override { return real_.IsFolder(path); }
  std::vector<std::string> FilesBelow(const std::string& folder) override { return real_.FilesBelow(folder); }
  Result<void> RemoveWorkingFile(const std::string& name) override { return real_.RemoveWorkingFile(name); }
  bool IsWorkingFile(const std::string& name, const std::string& path) override {
    return real_.IsWorkingFile(name, path);
  }

  std::string Reason(const Failure& failure) const override { return real_.Reason(failure); }

  Result<std::unique_ptr<ReadableFile>> OpenForReading(const std::string& path, std::uint64_t offset) override {
    if (refuseOpen.contains(path)) return SystemFailure(path, EACCES);
    Result<std::unique_ptr<ReadableFile>> opened = real_.OpenForReading(path, offset);
    const auto limit = readFailsAfter.find(path);
    if (opened && limit != readFailsAfter.end()) {
      *opened = std::make_unique<BrokenReader>(std::move(*opened), limit->second);
    }
    return opened;
  }

  Result<std::unique_ptr<WritableFile>> CreateForWriting(const std::string& name, Existing existing) override {
    if (std::optional<Failure> refused = Refused(name)) return *refused;
    return Broken(name, real_.CreateForWriting(name, existing));
  }
  Result<std::unique_ptr<WritableFile>> OpenForAppending(const std::string& name) override {
    if (std::optional<Failure> refused = Refused(name)) return *refused;
    return Broken(name, real_.OpenForAppending(name));
  }

 private:
  static Failure SystemFailure(const std::string& subject, int error) {
    return {.kind = Failure::Kind::System, .errorNumber = error, .subject = subject, .detail = {}};
  }

  std::optional<Failure> Refused(const std::string& name) const {
    // Checked first, so a name listed here gives EACCES even when readOnly is set too.
    if (refuseCreate.contains(name)) return SystemFailure(name, EACCES);
    if (readOnly) return SystemFailure(name, EROFS);
    return std::nullopt;
  }

  // `opened` with the failures asked for `name`.
  Result<std::unique_ptr<WritableFile>> Broken(const std::string& name, Result<std::unique_ptr<WritableFile>> opened) {
    if (!opened) return opened;
    const auto limit = diskFullAfter.find(name);
    // No value means no limit, unlike 0, which is a disk full from the first byte.
    const std::optional<std::uint64_t> room =
        limit == diskFullAfter.end() ? std::nullopt : std::optional(limit->second);
    if (room || closeFails.contains(name)) {
      *opened = std::make_unique<BrokenWriter>(std::move(*opened), name, room, closeFails.contains(name));
    }
    return opened;
  }

  class BrokenReader final : public ReadableFile {
   public:
    BrokenReader(std::unique_ptr<ReadableFile> file, std::uint64_t good)
        : file_(std::move(file)), good_(good) {}
    std::uint64_t Length() const override { return file_->Length(); }
    std::size_t Read(std::span<char> into) override {
      const std::size_t allowed = static_cast<std::size_t>(std::min<std::uint64_t>(into.size(), good_));
      const std::size_t read = file_->Read(into.first(allowed));
      good_ -= read;
      // With 5 good bytes and reads of 4, the first read gives 4, the second is cut to 1 and marks
      // the failure. Fewer bytes than allowed means the real file ended first, which marks
      // nothing. A limit equal to the file's length still fails the read that looks for the end: 0
      // of 0 allowed bytes arrive.
      failed_ = failed_ || (read == allowed && allowed < into.size());
      return read;
    }
    bool ReadFailed() const override { return failed_ || file_->ReadFailed(); }

   private:
    std::unique_ptr<ReadableFile> file_;
    std::uint64_t good_;
    bool failed_ = false;
  };

  class BrokenWriter final : public WritableFile {
   public:
    BrokenWriter(std::unique_ptr<WritableFile> file, std::string name, std::optional<std::uint64_t> room,
                 bool closeFails)
        : file_(std::move(file)), name_(std::move(name)), room_(room), closeFails_(closeFails) {}
    Result<void> Write(std::string_view bytes) override {
      // Once set, the failure stays: later writes and flushes return it without reaching the real
      // file.
      if (failure_) return *failure_;
      std::size_t taken = bytes.size();
      if (room_) {
        // With room for 5, a write of 8 passes 5 on and reports ENOSPC; a write of exactly 5
        // succeeds, and the next one that is not empty fails.
        taken = static_cast<std::size_t>(std::min<std::uint64_t>(taken, *room_));
        *room_ -= taken;
      }
      if (const Result<void> written = file_->Write(bytes.substr(0, taken)); !written) return written;
      if (taken < bytes.size()) failure_ = SystemFailure(name_, ENOSPC);
      return failure_ ? Result<void>(*failure_) : Result<void>();
    }
    Result<void> Flush() override { return failure_ ? Result<void>(*failure_) : file_->Flush(); }
    Result<void> Close() override {
      const Result<void> closed = file_->Close();  // the bytes that were accepted stay on the disk
      // An earlier ENOSPC is kept; otherwise EIO takes the place of whatever the real close
      // returned.
      if (closeFails_ && !failure_) failure_ = SystemFailure(name_, EIO);
      if (failure_) return *failure_;
      return closed;
    }

   private:
    std::unique_ptr<WritableFile> file_;
    std::string name_;
    std::optional<std::uint64_t> room_;
    bool closeFails_;
    std::optional<Failure> failure_;
  };

  // Not owned, so it must outlive this object.
  FileAccess& real_;
};
