#include "tests/line_simulator/null_modem_line.h"

#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <iostream>
#include <limits>

namespace {

// How often an end whose device is closed is looked at again: its master cannot be waited on.
constexpr std::int64_t kOpenCheckNanos = 5'000'000;
constexpr std::int64_t kUntilJoined = std::numeric_limits<std::int64_t>::max();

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
         std::to_string(lost) + " lost, " + std::to_string(counts.slippedLost) + " slipped, " +
         std::to_string(counts.slippedDoubled) + " doubled, " + std::to_string(counts.cut) + " cut, " +
         std::to_string(counts.carried) + " carried\n";
}

std::string EndName(int end) { return end == 0 ? "a" : "b"; }

}  // namespace

NullModemLine::Side::Side(const std::string& link, const std::string& alias, const LineSettings& line,
                          std::uint64_t seed, std::string label)
    : end(std::in_place, link, line.baud, alias),
      linkPath(link),
      aliasPath(alias),
      startBaud(line.baud),
      outgoing(line, seed),
      direction(std::move(label)) {}

NullModemLine::NullModemLine(const SimulatorOptions& options, std::uint64_t seed)
    : sides_{Side(options.linkA, options.aliasA, options.line, seed, "a->b"),
             Side(options.linkB, options.aliasB, options.line, seed + 1, "b->a")},
      paced_(options.line.baud > 0),
      reopen_(options.reopen),
      trace_(options.tracePath),
      control_(options.controlPath),
      scheduled_(options.faults) {}

std::string NullModemLine::Statistics() const {
  std::string lines;
  for (const Side& side : sides_) lines += CountsLine(side.direction, side.outgoing.counts(), side.runs, side.lost);
  return lines;
}

bool NullModemLine::Turn(const sigset_t& waitMask) {
  Side& a = sides_[0];
  Side& b = sides_[1];
  std::int64_t now = MonotonicNanos();
  EndFaults(now);
  NoticeOpenedEnds();
  FollowCuts(now);
  HandOn(a, b, now);
  HandOn(b, a, now);

  std::array<pollfd, 3> watches{WatchOf(a, b), WatchOf(b, a),
                                pollfd{.fd = control_.descriptor(), .events = POLLIN, .revents = 0}};
  const std::optional<std::int64_t> wait = WaitNanos(now);
  timespec timeout{};
  if (wait) timeout = {.tv_sec = *wait / 1'000'000'000, .tv_nsec = *wait % 1'000'000'000};
  if (ppoll(watches.data(), watches.size(), wait ? &timeout : nullptr, &waitMask) < 0) return true;

  now = MonotonicNanos();
  if (watches[2].revents & POLLIN) TakeControls(now);
  for (std::size_t i = 0; i < sides_.size(); ++i) {
    Side& side = sides_[i];
    Side& other = sides_[1 - i];
    if (!side.open) continue;  // its device vanished since the wait began
    const short events = watches[i].revents;
    const bool gone = (events & (POLLHUP | POLLERR)) != 0 || ((events & POLLIN) && !Read(side, other, now));
    if (!gone) continue;
    side.open = false;
    if (started_ && !reopen_) {
      if (other.end) other.end->HangUp();
      return false;
    }
  }
  return true;
}

void NullModemLine::NoticeOpenedEnds() {
  for (Side& side : sides_) side.open = side.open || (side.end && side.end->SlaveOpen());
  started_ = started_ || (sides_[0].open && sides_[1].open);
}

// A vanished device comes again as a new one, at the rate the simulator starts devices at, as a
// USB adapter plugged in again starts afresh.
void NullModemLine::EndFaults(std::int64_t now) {
  if (cutUntil_ && now >= *cutUntil_) {
    cutUntil_.reset();
    Tell("joined");
  }
  for (std::size_t i = 0; i < sides_.size(); ++i) {
    Side& side = sides_[i];
    if (!side.backAt || now < *side.backAt) continue;
    side.backAt.reset();
    side.end.emplace(side.linkPath, side.startBaud, side.aliasPath);
    Tell("end " + EndName(static_cast<int>(i)) + " is back");
  }
}

// What is due toward an end that is not open is dropped, so its next program does not get it.
void NullModemLine::FollowCuts(std::int64_t now) {
  if (!started_) return;
  const bool crossing = !cutUntil_ && sides_[0].open && sides_[1].open;
  for (std::size_t i = 0; i < sides_.size(); ++i) {
    LineDirection& outgoing = sides_[i].outgoing;
    outgoing.SetCut(!crossing, now);
    if (!sides_[1 - i].open) outgoing.ForgetDue();
  }
}

void NullModemLine::Apply(const LineFault& fault, std::int64_t now) {
  const std::string lasting = fault.nanos > 0 ? " for " + std::to_string(fault.nanos / 1'000'000) + " ms" : "";
  switch (fault.kind) {
    case LineFault::Kind::Cut:
      cutUntil_ = fault.nanos > 0 ? now + fault.nanos : kUntilJoined;
      Tell("cut" + lasting);
      break;
    case LineFault::Kind::Join:
      cutUntil_.reset();
      Tell("joined");
      break;
    case LineFault::Kind::Vanish: {
      Side& side = sides_[static_cast<std::size_t>(fault.end)];
      side.end.reset();  // the program's descriptor hangs up, the links go
      side.open = false;
      side.backAt = now + fault.nanos;
      Tell("end " + EndName(fault.end) + " vanished" + lasting);
      break;
    }
    case LineFault::Kind::Statistics:
      std::cerr << "line_simulator: statistics so far\n" << Statistics() << std::flush;
      break;
  }
  FollowCuts(now);
}

void NullModemLine::TakeControls(std::int64_t now) {
  for (const std::string& command : control_.TakeLines()) {
    std::string why;
    if (const auto fault = ParseControl(command, why)) {
      Apply(*fault, now);
    } else {
      std::cerr << "line_simulator: " << why << std::endl;
    }
  }
}

void NullModemLine::Tell(const std::string& what) const {
  std::cerr << "line_simulator: " << what << " after " << taken_ << " characters" << std::endl;
}

void NullModemLine::HandOn(Side& from, Side& to, std::int64_t now) {
  from.outgoing.Release(now);
  const std::string& due = from.outgoing.Due();
  if (due.empty() || !to.open) return;
  const ssize_t written = write(to.end->master(), due.data(), due.size());
  if (written <= 0) return;  // full: its reader is behind; gone: the poll reports it
  const auto count = static_cast<std::size_t>(written);
  trace_.Record(now, from.direction, std::string_view(due).substr(0, count));
  from.outgoing.HandedOn(count);
}

// Until the next character is due or a fault ends; while an end is not open, no longer than the
// next look at it.
std::optional<std::int64_t> NullModemLine::WaitNanos(std::int64_t now) const {
  std::optional<std::int64_t> wait;
  const auto until = [&](std::int64_t at) { wait = std::min(wait.value_or(at - now), at - now); };
  for (const Side& side : sides_) {
    if (const auto due = side.outgoing.NextHandOver()) until(*due);
    if (side.backAt) until(*side.backAt);
    if (!side.open) until(now + kOpenCheckNanos);
  }
  if (cutUntil_ && *cutUntil_ != kUntilJoined) until(*cutUntil_);
  if (wait) wait = std::max<std::int64_t>(*wait, 0);
  return wait;
}

pollfd NullModemLine::WatchOf(const Side& side, const Side& other) const {
  if (!side.open) return {.fd = -1, .events = 0, .revents = 0};
  short events = 0;
  if (!started_ || side.outgoing.Room() > 0) events |= POLLIN;
  if (!other.outgoing.Due().empty()) events |= POLLOUT;
  return {.fd = side.end->master(), .events = events, .revents = 0};
}

// Before the start there is nobody at the other end: what comes is read and lost. A fault
// scheduled within what is read comes once all of it is on the line.
bool NullModemLine::Read(Side& from, Side& to, std::int64_t now) {
  std::array<char, 4096> buffer{};
  const std::size_t wanted = started_ ? std::min(buffer.size(), from.outgoing.Room()) : buffer.size();
  const ssize_t count = read(from.end->master(), buffer.data(), wanted);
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
  taken_ += bytes.size();
  while (nextScheduled_ < scheduled_.size() && scheduled_[nextScheduled_].afterCharacters <= taken_) {
    Apply(scheduled_[nextScheduled_++].fault, now);
  }
  return true;
}
