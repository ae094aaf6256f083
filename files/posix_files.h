#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "ports/file_access.h"
#include "posix/unique_fd.h"

// Files over POSIX descriptors. Small reads and writes go through a buffer, so moving a file a few
// bytes at a time costs one system call per buffer, not per call.
inline constexpr std::size_t kFileBufferSize = 64 * 1024;

class PosixReadableFile final : public ReadableFile {
 public:
  // `fd` is open for reading where reading is to start; `length` is the whole file's, `modified`
  // when it was last changed.
  PosixReadableFile(UniqueFd fd, std::uint64_t length, FileTime modified);

  std::uint64_t Length() const override { return length_; }
  FileTime Modified() const override { return modified_; }
  std::size_t Read(std::span<char> into) override;
  bool ReadFailed() const override { return failed_; }

 private:
  bool Refill();

  UniqueFd fd_;
  std::uint64_t length_;
  FileTime modified_;
  std::array<char, kFileBufferSize> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

class PosixWritableFile final : public WritableFile {
 public:
  // Takes ownership of `fd`, open for writing; `name` is what its failures name.
  PosixWritableFile(int fd, std::string name);
  // A file that was not closed keeps what was written to it.
  ~PosixWritableFile() override;
  PosixWritableFile(const PosixWritableFile&) = delete;
  PosixWritableFile& operator=(const PosixWritableFile&) = delete;

  Result<void> Write(std::string_view bytes) override;
  Result<void> Flush() override;
  Result<void> Close() override;

 private:
  // Writes all of `bytes` to the descriptor.
  Result<void> WriteThrough(std::string_view bytes);
  // Keeps the first failure; a write that took nothing counts as an I/O error.
  Failure Fail(int error);
  // The first failure, or EBADF once the file is closed.
  Failure NotOpen() const;
  Failure SystemFailure(int error) const;

  int fd_;
  std::string name_;
  std::array<char, kFileBufferSize> buffer_{};
  std::size_t filled_ = 0;
  std::optional<Failure> failure_;
};
