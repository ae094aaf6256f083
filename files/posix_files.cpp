#include "files/posix_files.h"

#include <unistd.h>

#include <cerrno>
#include <utility>

#include "files/file_error.h"
#include "posix/errno_reason.h"

PosixReadableFile::PosixReadableFile(UniqueFd fd, std::uint64_t length)
    : fd_(std::move(fd)), length_(length) {}

std::optional<std::uint8_t> PosixReadableFile::ReadByte() {
  if (next_ == filled_ && !Refill()) return std::nullopt;
  return buffer_[next_++];
}

bool PosixReadableFile::Refill() {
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

PosixWritableFile::PosixWritableFile(int fd) : fd_(fd) {}

PosixWritableFile::~PosixWritableFile() {
  if (fd_ >= 0) Close();
}

bool PosixWritableFile::WriteByte(std::uint8_t byte) {
  if (failed_) return false;
  if (filled_ == buffer_.size() && !Flush()) return false;
  buffer_[filled_++] = byte;
  return true;
}

bool PosixWritableFile::Flush() {
  if (failed_ || fd_ < 0) return false;
  std::size_t done = 0;
  while (done < filled_) {
    const ssize_t count = ::write(fd_, buffer_.data() + done, filled_ - done);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) {
      Fail(count < 0 ? errno : EIO);
      return false;
    }
    done += static_cast<std::size_t>(count);
  }
  filled_ = 0;
  return true;
}

bool PosixWritableFile::Close() {
  if (fd_ < 0) return false;
  const bool flushed = Flush();
  const bool synced = flushed && ::fsync(fd_) == 0;
  if (flushed && !synced) Fail(errno);
  const bool closed = ::close(fd_) == 0;
  if (!closed) Fail(errno);
  fd_ = -1;
  return synced && closed;
}

void PosixWritableFile::Fail(int error) {
  if (error_ == 0) error_ = error;
  failed_ = true;
}

std::string PosixWritableFile::FailureReason() const { return error_ == 0 ? "" : ErrnoReason(error_, ReasonSubject::File); }
