#include "serial/termios_link.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <sys/epoll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>

#include "serial/serial_texts.h"
#include "serial/termios2_rate.h"

namespace {

void SetRts(int fd, bool raised) {
  int bits = TIOCM_RTS;
  ioctl(fd, raised ? TIOCMBIS : TIOCMBIC, &bits);  // fails harmlessly where there are no modem lines
}

}  // namespace

TermiosLink::TermiosLink(Options options)
    : options_(std::move(options)), lock_(options_.lockDirectory) {}

TermiosLink::~TermiosLink() { Close(); }

Result<void> TermiosLink::Open() {
  const std::string& device = options_.device;
  port_.Reset(open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC));
  if (!port_.valid()) return SystemFailure(errno);
  if (Result<void> taken = TakeExclusiveUse(); !taken) {
    // Another program holds the port: it is left exactly as it was, its lines and its output.
    lock_.Release();
    port_.Reset();
    return taken;
  }
  if (Result<void> set = ApplySettings(); !set) {
    Close();
    return set;
  }
  SetRts(port_.get(), true);
  RequestLowLatency();
  if (Result<void> watched = StartPresence(); !watched) {
    Close();
    return watched;
  }
  poller().Watch(port_.get(), EPOLLIN);
  poller().Watch(gathered_.descriptor(), EPOLLIN);
  return {};
}

std::string TermiosLink::FailureText(const Failure& failure) const {
  return PortFailureText(options_.device, options_.baud, failure);
}

Failure TermiosLink::SystemFailure(int error) const {
  return {.kind = Failure::Kind::System, .errorNumber = error, .subject = options_.device, .detail = ""};
}

// flock is what picocom and other modern tools test, TIOCEXCL stops any other open except root's,
// and the UUCP lock file is what minicom looks for.
Result<void> TermiosLink::TakeExclusiveUse() {
  if (flock(port_.get(), LOCK_EX | LOCK_NB) != 0) {
    return Failure{.kind = Failure::Kind::Busy, .errorNumber = EBUSY, .subject = options_.device, .detail = ""};
  }
  if (Result<void> locked = lock_.Acquire(options_.device); !locked) return locked;
  if (ioctl(port_.get(), TIOCEXCL) != 0) return SystemFailure(errno);
  return {};
}

Result<void> TermiosLink::ApplySettings() {
  termios settings{};
  if (tcgetattr(port_.get(), &settings) != 0) return SystemFailure(errno);
  cfmakeraw(&settings);
  settings.c_iflag &= ~(IXON | IXOFF | IXANY | INPCK);
  // Without CLOCAL the modem-status lines count: a carrier that drops hangs the port up.
  settings.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS | CLOCAL);
  settings.c_cflag |= CS8 | CREAD | HUPCL;
  // VMIN 1 makes an empty non-blocking read fail with EAGAIN; with 0 it would return 0, which
  // cannot be told from a hang-up.
  settings.c_cc[VMIN] = 1;
  settings.c_cc[VTIME] = 0;
  if (tcsetattr(port_.get(), TCSANOW, &settings) != 0) return SystemFailure(errno);
  return SetLineRate(options_.baud);
}

Result<void> TermiosLink::SetLineRate(int baud) {
  const Result<int> running = JudgeRateAnswer(options_.device, baud, SetTermiosRate(port_.get(), baud));
  if (!running) return running.failure();
  if (running.value() != baud) {
    std::fprintf(stderr, "seriaktar: %s\n", RoundedRateNotice(options_.device, baud, running.value()).c_str());
  }
  return {};
}

// FTDI and similar adapters hold received bytes for 16 ms unless asked not to. A port that knows no
// such setting (an on-board UART, a pseudo-terminal) is not asked; one that refuses is named, since
// the line then arrives in bursts.
void TermiosLink::RequestLowLatency() {
  serial_struct serial{};
  if (ioctl(port_.get(), TIOCGSERIAL, &serial) != 0) return;
  if ((serial.flags & ASYNC_LOW_LATENCY) != 0) return;
  serial.flags |= ASYNC_LOW_LATENCY;
  if (ioctl(port_.get(), TIOCSSERIAL, &serial) != 0) {
    std::fprintf(stderr, "seriaktar: %s\n", LowLatencyRefusedNotice(options_.device, errno).c_str());
  }
}

Result<void> TermiosLink::StartPresence() {
  int lines = 0;
  const bool hasModemLines = ioctl(port_.get(), TIOCMGET, &lines) == 0;
  if (options_.ignoreCts || !hasModemLines) {
    SetInitialPresence(true);
    return {};
  }
  const bool cts = (lines & TIOCM_CTS) != 0;
  SetInitialPresence(cts);
  Result<std::unique_ptr<CtsWatcher>> watcher = CtsWatcher::Start(port_.get(), cts);
  if (!watcher) return SystemFailure(watcher.failure().errorNumber);
  watcher_ = std::move(*watcher);
  poller().Watch(watcher_->descriptor(), EPOLLIN);
  return {};
}

// The port is watched for room to write only while bytes wait, so a write that goes at once costs
// no change of the watch.
void TermiosLink::Write(std::string_view packet) {
  if (!port_.valid() || hungUp_) return;  // nobody on the line: the bytes are lost, as on a wire
  const bool nothingWaited = outbox_.empty();
  outbox_ += packet;
  if (!nothingWaited) return;  // the port's room to write sends it after what waits
  Flush();
  if (!outbox_.empty()) WatchPort();
}

std::size_t TermiosLink::Unsent() const {
  int queued = 0;
  if (!port_.valid() || ioctl(port_.get(), TIOCOUTQ, &queued) != 0) queued = 0;
  return outbox_.size() + static_cast<std::size_t>(queued);
}

void TermiosLink::Flush() {
  while (!outbox_.empty()) {
    const ssize_t written = write(port_.get(), outbox_.data(), outbox_.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0 && errno == EAGAIN) break;
    if (written < 0) {
      outbox_.clear();  // the line is gone; its hang-up is reported by the port
      break;
    }
    outbox_.erase(0, static_cast<std::size_t>(written));
  }
}

void TermiosLink::HandleReady(int fd, std::uint32_t events) {
  if (watcher_ && fd == watcher_->descriptor()) {
    SetPresence(watcher_->TakeCts());
  } else if (fd == gathered_.descriptor()) {
    if (gathered_.Acknowledge()) EndGathering();
  } else if (fd == port_.get()) {
    const bool hangUp = (events & (EPOLLHUP | EPOLLERR)) != 0;
    if ((events & EPOLLIN) || hangUp) ReadOrGather(hangUp);
    if (!hungUp_ && hangUp) HangUp();
    if (!hungUp_ && (events & EPOLLOUT)) {
      Flush();
      if (outbox_.empty()) WatchPort();
    }
  }
}

void TermiosLink::GatherReads(std::chrono::microseconds span) { gatherSpan_ = span; }

void TermiosLink::WatchPort() {
  const std::uint32_t reading = gathering_ ? 0u : std::uint32_t{EPOLLIN};
  const std::uint32_t writing = outbox_.empty() ? 0u : std::uint32_t{EPOLLOUT};
  poller().Change(port_.get(), reading | writing);
}

// A line that hands on a few characters at a time (a UART at its rate) is read once a span; one that
// hands on much at once (a pseudo-terminal pair that is not paced) is read as it comes. What came
// before a hang-up is still read.
void TermiosLink::ReadOrGather(bool hangUp) {
  std::string arrived = ReadPort();
  if (hangUp || hungUp_ || gatherSpan_.count() == 0 || arrived.size() >= kGatherBelow) {
    Receive(arrived);
    return;
  }
  Keep(arrived);
  StartGathering();
}

void TermiosLink::StartGathering() {
  gathering_ = true;
  WatchPort();
  gathered_.ArmAfter(std::chrono::nanoseconds(gatherSpan_).count());
}

void TermiosLink::EndGathering() {
  gathering_ = false;
  if (hungUp_) return;
  Keep(ReadPort());
  ReceiveKept();
  if (!hungUp_) WatchPort();
}

void TermiosLink::TakeArrived() {
  if (port_.valid() && !hungUp_) Keep(ReadPort());
}

std::string TermiosLink::ReadPort() {
  std::string arrived;
  std::array<char, 512> buffer{};
  for (;;) {
    const ssize_t count = read(port_.get(), buffer.data(), buffer.size());
    if (count > 0) {
      arrived.append(buffer.data(), static_cast<std::size_t>(count));
      continue;
    }
    if (count < 0 && errno == EINTR) continue;
    if (count < 0 && errno == EAGAIN) break;
    Receive(arrived);  // what came before the end is still read
    HangUp();          // end of file or EIO: the other side of the device is gone
    return {};
  }
  return arrived;
}

void TermiosLink::HangUp() {
  hungUp_ = true;
  outbox_.clear();
  poller().Forget(port_.get());
  watcher_.reset();
  SetPresence(false);
}

Result<void> TermiosLink::Reopen(const std::string& device) {
  Close();
  hungUp_ = false;
  outbox_.clear();
  options_.device = device;
  return Open();
}

void TermiosLink::Close() {
  if (!port_.valid()) return;
  watcher_.reset();
  SetRts(port_.get(), false);
  tcflush(port_.get(), TCOFLUSH);  // a line that does not drain must not hold the close up
  poller().Forget(port_.get());
  poller().Forget(gathered_.descriptor());
  gathered_.Disarm();
  gathering_ = false;
  port_.Reset();
  lock_.Release();
}
