#include "tests/line_simulator/null_modem_line.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

// How often an end whose device is closed is looked at again: its master cannot be waited on.
constexpr std::int64_t kOpenCheckNanos = 5'000'000;

std::int64_t MonotonicNanos() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

std::string CountsLine(const std::string& direction, const DirectionCounts& counts, const RunCounter& runs,
                       std::uint64_t lost) {
  return direction + ": " + std::to_string(counts.characters) + " characters, " +
         std::to_string(counts.bitsFlipped) + " bits flipped, " + std::to_string(counts.garbled) + " garbled, " +
         std::to_string(counts.stalls) + " stalls, " +
         std::to_string(runs.runs()) + " runs, " + std::to_string(runs.overlaps()) + " overlaps, " +
         std::to_string(lost) + " lost\n";
}

}  // namespace

NullModemLine::Side::Side(const std::string& linkPath, const LineSettings& line, std::uint64_t seed,
                          std::string label)
    : end(linkPath, line.baud), outgoing(line, seed), direction(std::move(label)) {}

NullModemLine::NullModemLine(const SimulatorOptions& options, std::uint64_t seed)
    : sides_{Side(options.linkA, options.line, seed, "a->b"), Side(options.linkB, options.line, seed + 1, "b->a")},
      paced_(options.line.baud > 0),
      trace_(options.tracePath) {}

std::string NullModemLine::Statistics() const {
  std::string lines;
  for (const Side& side : sides_) lines += CountsLine(side.direction, side.outgoing.counts(), side.runs, side.lost);
  return lines;
}

bool NullModemLine::Turn(const sigset_t& waitMask) {
  Side& a = sides_[0];
  Side& b = sides_[1];
  if (!started_) NoticeOpenedEnds();
  std::int64_t now = MonotonicNanos();
  HandOn(a, b, now);
  HandOn(b, a, now);

  std::array<pollfd, 2> watches{WatchOf(a, b), WatchOf(b, a)};
  const std::optional<std::int64_t> wait = WaitNanos(now);
  timespec timeout{};
  if (wait) timeout = {.tv_sec = *wait / 1'000'000'000, .tv_nsec = *wait % 1'000'000'000};
  if (ppoll(watches.data(), watches.size(), wait ? &timeout : nullptr, &waitMask) < 0) return true;

  now = MonotonicNanos();
  for (std::size_t i = 0; i < sides_.size(); ++i) {
    Side& side = sides_[i];
    Side& other = sides_[1 - i];
    const short events = watches[i].revents;
    const bool gone = (events & (POLLHUP | POLLERR)) != 0 || ((events & POLLIN) && !Read(side, other, now));
    if (!gone) continue;
    side.open = false;
    if (started_) {
      other.end.HangUp();
      return false;
    }
  }
  return true;
}

void NullModemLine::NoticeOpenedEnds() {
  for (Side& side : sides_) side.open = side.open || side.end.SlaveOpen();
  started_ = sides_[0].open && sides_[1].open;
}

void NullModemLine::HandOn(Side& from, Side& to, std::int64_t now) {
  from.outgoing.Release(now);
  const std::string& due = from.outgoing.Due();
  if (due.empty() || !to.open) return;
  const ssize_t written = write(to.end.master(), due.data(), due.size());
  if (written <= 0) return;  // full: its reader is behind; gone: the poll reports it
  const auto count = static_cast<std::size_t>(written);
  trace_.Record(now, from.direction, std::string_view(due).substr(0, count));
  from.outgoing.HandedOn(count);
}

// Until the next character is due; while an end is not open, no longer than the next look at it.
std::optional<std::int64_t> NullModemLine::WaitNanos(std::int64_t now) const {
  std::optional<std::int64_t> wait;
  for (const Side& side : sides_) {
    if (const auto due = side.outgoing.NextHandOver()) wait = std::min(wait.value_or(*due - now), *due - now);
  }
  if (!started_) wait = std::min(wait.value_or(kOpenCheckNanos), kOpenCheckNanos);
  if (wait) wait = std::max<std::int64_t>(*wait, 0);
  return wait;
}

pollfd NullModemLine::WatchOf(const Side& side, const Side& other) const {
  if (!side.open) return {.fd = -1, .events = 0, .revents = 0};
  short events = 0;
  if (!started_ || side.outgoing.Room() > 0) events |= POLLIN;
  if (!other.outgoing.Due().empty()) events |= POLLOUT;
  return {.fd = side.end.master(), .events = events, .revents = 0};
}

// Before the start there is nobody at the other end: what comes is read and lost.
bool NullModemLine::Read(Side& from, Side& to, std::int64_t now) {
  std::array<char, 4096> buffer{};
  const std::size_t wanted = started_ ? std::min(buffer.size(), from.outgoing.Room()) : buffer.size();
  const ssize_t count = read(from.end.master(), buffer.data(), wanted);
  if (count < 0) return errno == EAGAIN || errno == EINTR;
  if (count == 0) return false;
  const auto bytes = std::string_view(buffer.data(), static_cast<std::size_t>(count));
  if (!started_) {
    from.lost += bytes.size();
    return true;
  }
  from.runs.Wrote(to.outgoing.Held());
  to.runs.PeerWrote();
  if (paced_) from.FollowRates(to);  // a program may have set its rate since it last wrote
  from.outgoing.Take(now, bytes);
  return true;
}
