/*
 * Moves file bytes through one fixed buffer per object. Reads drain the buffer and refill it once
 * it is empty; writes collect in it until Flush or Close, or until the next piece does not fit.
 * The first write error is kept, and later writes and flushes return it without touching the
 * descriptor.
 */
#include "files/posix_files.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <utility>

PosixReadableFile::PosixReadableFile(UniqueFd fd, std::uint64_t length, FileTime modified)
    : fd_(std::move(fd)), length_(length), modified_(modified) {}

// Returns less than asked for only at the end of the file or after an error; ReadFailed tells
// which.
std::size_t PosixReadableFile::Read(std::span<char> into) {
  std::size_t done = 0;
  while (done < into.size() && (next_ < filled_ || Refill())) {
    const std::size_t count = std::min(into.size() - done, filled_ - next_);
    std::copy_n(buffer_.data() + next_, count, into.data() + done);
    next_ += count;
    done += count;
  }
  return done;
}

bool PosixReadableFile::Refill() {
  // Both states are final: data appended after the end was seen is not read.
  if (ended_ || failed_) return false;
  ssize_t count;
  do {
    count = ::read(fd_.get(), buffer_.data(), buffer_.size());
  } while (count < 0 && errno == EINTR);
  if (count <= 0) {
    (count == 0 ? ended_ : failed_) = true;
    return false;
  }
  next_ = 0;
  filled_ = static_cast<std::size_t>(count);
  return true;
}

PosixWritableFile::PosixWritableFile(int fd, std::string name) : fd_(fd), name_(std::move(name)) {}

PosixWritableFile::~PosixWritableFile() {
  if (fd_ >= 0) (void)Close();
}

Result<void> PosixWritableFile::Write(std::string_view bytes) {
  if (failure_) return *failure_;
  // With 65530 bytes held, 6 more still fit; 7 force a flush first, which also keeps the order
  // when a large piece bypasses the buffer.
  if (bytes.size() > buffer_.size() - filled_) {
    if (Result<void> flushed = Flush(); !flushed) return flushed;
  }
  // What the buffer cannot hold goes to the system at once.
  if (bytes.size() > buffer_.size()) return WriteThrough(bytes);
  std::copy(bytes.begin(), bytes.end(), buffer_.data() + filled_);
  filled_ += bytes.size();
  return {};
}

Result<void> PosixWritableFile::Flush() {
  if (failure_) return *failure_;
  if (fd_ < 0) return NotOpen();
  Result<void> written = WriteThrough(std::string_view(buffer_.data(), filled_));
  filled_ = 0;
  return written;
}

Result<void> PosixWritableFile::WriteThrough(std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd_, bytes.data(), bytes.size());
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return Fail(count < 0 ? errno : EIO);
    bytes.remove_prefix(static_cast<std::size_t>(count));
  }
  return {};
}

Result<void> PosixWritableFile::Close() {
  if (fd_ < 0) return NotOpen();
  Result<void> done = Flush();
  // Synced only when everything was written; the descriptor is closed regardless, and an error
  // from close counts only if none came before.
  if (done && ::fsync(fd_) != 0) done = Fail(errno);
  if (::close(fd_) != 0 && done) done = Fail(errno);
  fd_ = -1;
  return done;
}

Failure PosixWritableFile::Fail(int error) {
  if (!failure_) failure_ = SystemFailure(error);
  return *failure_;
}

Failure PosixWritableFile::NotOpen() const { return failure_ ? *failure_ : SystemFailure(EBADF); }

Failure PosixWritableFile::SystemFailure(int error) const {
  return {.kind = Failure::Kind::System, .errorNumber = error, .subject = name_, .detail = {}};
}
