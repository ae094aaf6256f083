/*
 * Makes a named pipe, keeps both its ends open and cuts what arrives into lines.
 */
#include "tests/line_simulator/control_fifo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace {

[[noreturn]] void Fail(const std::string& what, const std::string& path) {
  throw std::runtime_error(what + " " + path + ": " + std::strerror(errno));
}

}  // namespace

ControlFifo::ControlFifo(std::string path) : path_(std::move(path)) {
  if (path_.empty()) return;
  struct stat existing {};
  if (lstat(path_.c_str(), &existing) == 0 && S_ISFIFO(existing.st_mode)) unlink(path_.c_str());
  if (mkfifo(path_.c_str(), 0600) != 0) Fail("cannot make the control FIFO", path_);
  reading_.Reset(open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  if (!reading_.valid()) Fail("cannot open the control FIFO", path_);
  // Opening a FIFO for writing without blocking fails while nobody has it open for reading, so the
  // reading end must come first.
  writing_.Reset(open(path_.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
  if (!writing_.valid()) Fail("cannot hold the control FIFO open", path_);
}

ControlFifo::~ControlFifo() {
  if (!path_.empty()) unlink(path_.c_str());
}

std::vector<std::string> ControlFifo::TakeLines() {
  std::array<char, 512> buffer{};
  // The descriptor is non-blocking: an empty pipe gives -1, which ends the loop instead of
  // waiting.
  for (;;) {
    const ssize_t count = read(reading_.get(), buffer.data(), buffer.size());
    if (count <= 0) break;
    partial_.append(buffer.data(), static_cast<std::size_t>(count));
  }
  std::vector<std::string> lines;
  // Text after the last newline stays in partial_ for the next call: "cut 5" and later "000\n"
  // give one line, "cut 5000".
  for (std::size_t end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
    lines.push_back(partial_.substr(0, end));
    partial_.erase(0, end + 1);
  }
  return lines;
}
