#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "ports/file_access.h"
#include "posix/unique_fd.h"

// Byte-at-a-time files over POSIX descriptors. The bytes go through a buffer, so moving a file
// costs one system call per buffer, not per byte.
inline constexpr std::size_t kFileBufferSize = 64 * 1024;

class PosixReadableFile final : public ReadableFile {
 public:
  // `fd` is open for reading at its first byte.
  PosixReadableFile(UniqueFd fd, std::uint64_t length);

  std::uint64_t Length() const override { return length_; }
  std::optional<std::uint8_t> ReadByte() override;
  bool ReadFailed() const override { return failed_; }

 private:
  bool Refill();

  UniqueFd fd_;
  std::uint64_t length_;
  std::array<std::uint8_t, kFileBufferSize> buffer_{};
  std::size_t next_ = 0;
  std::size_t filled_ = 0;
  bool ended_ = false;
  bool failed_ = false;
};

class PosixWritableFile final : public WritableFile {
 public:
  // Takes ownership of `fd`, an empty file open for writing.
  explicit PosixWritableFile(int fd);
  // A file that was not closed keeps what was written to it.
  ~PosixWritableFile() override;
  PosixWritableFile(const PosixWritableFile&) = delete;
  PosixWritableFile& operator=(const PosixWritableFile&) = delete;

  bool WriteByte(std::uint8_t byte) override;
  bool Flush() override;
  bool Close() override;
  std::string FailureReason() const override;

 private:
  // Keeps the first failure's errno; a write that took nothing counts as an I/O error.
  void Fail(int error);

  int fd_;
  std::array<std::uint8_t, kFileBufferSize> buffer_{};
  std::size_t filled_ = 0;
  bool failed_ = false;
  int error_ = 0;
};
