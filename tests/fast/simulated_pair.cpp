/*
 * Runs two sessions against each other over two simulated lines, on one clock that only `Step`
 * moves. A step jumps to the earliest timer or delivery, gives each session what has arrived for
 * it, then fires the timers that are due. Sessions write through their end onto its outgoing line,
 * and their events gather in `received`. The ends hold references to the pair's clock and lines,
 * which are therefore declared before them.
 */
#include "tests/fast/simulated_pair.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "fast/checks.h"

namespace {

// What the offers would settle between the two ends: here, whether both repair.
FastSettings Facing(FastSettings own, const FastSettings& peer) {
  own.peerRepairs = peer.repairs;
  return own;
}

int LineRate(const SimulatedPair::Options& options) {
  return options.lineCharactersPerSecond > 0 ? options.lineCharactersPerSecond : options.settings.charactersPerSecond;
}

}  // namespace

std::size_t StringSource::Read(std::span<char> into) {
  const std::size_t n = std::min(into.size(), bytes_.size() - at_);
  std::memcpy(into.data(), bytes_.data() + at_, n);
  // The checksum goes on from the previous one, which starts at that of `before`, so `Sent` covers
  // the whole file and not just this source's part.
  sent_ = {.length = sent_.length + n, .crc32 = Crc32(std::string_view(bytes_).substr(at_, n), sent_.crc32)};
  at_ += n;
  return n;
}

// The session is built before `out_`, `in_` and `now_` are bound, so its constructor must not call
// back into this end.
SimulatedEnd::SimulatedEnd(const FastSettings& settings, SimulatedLine& out, SimulatedLine& in, const Instant& now)
    : session(settings, *this, *this, *this), out_(out), in_(in), now_(now) {}

std::string SimulatedEnd::SetRate(int baud) {
  // A refusal returns a text and leaves both lines and `rates` as they were; an empty string means
  // success.
  if (std::ranges::find(refusedRates, baud) != refusedRates.end()) return "refused " + std::to_string(baud);
  // Ten bits go to a character: 115200 baud carries 11520 a second. Only this end's half of each
  // line changes, so until the other end follows, the two disagree.
  out_.SetSenderRate(baud / 10);
  in_.SetReceiverRate(baud / 10);
  rates.emplace_back(baud, now_);
  return {};
}

void SimulatedEnd::Write(std::string_view bytes) {
  out_.Write(bytes, now_);
  mostUnsent_ = std::max(mostUnsent_, out_.Unsent(now_));
}

void SimulatedEnd::AcceptDownload(int slot, const FileAnnouncement& file) {
  received.downloads[static_cast<std::size_t>(slot)].push_back({.announcedSize = file.size, .name = file.name, .bytes = {}, .intact = {}, .end = {}, .closedAt = {}});
}

void SimulatedEnd::WriteDownloadData(int slot, std::string_view bytes) { Current(slot).bytes += bytes; }

void SimulatedEnd::CloseDownload(int slot, const DownloadEnd& end) {
  // Both length and checksum must match what the sender reports. For a continued download the
  // bytes include those received before.
  Current(slot).intact = end.sent == FileCheck{.length = Current(slot).bytes.size(), .crc32 = Crc32(Current(slot).bytes)};
  Current(slot).end = end;
  Current(slot).closedAt = now_;
}

bool SimulatedEnd::Upload(int slot, std::string bytes, std::string_view name) {
  const std::uint64_t size = bytes.size();
  // Held by pointer, so a source stays where it is when the list grows.
  sources_.push_back(std::make_unique<StringSource>(std::move(bytes)));
  return session.StartUpload(slot, {.size = size, .name = std::string(name)}, *sources_.back());
}

bool SimulatedEnd::ContinueUpload(int slot, std::string_view before, std::string rest) {
  sources_.push_back(std::make_unique<StringSource>(std::move(rest), FileCheck{.length = before.size(), .crc32 = Crc32(before)}));
  return session.ContinueUpload(slot, *sources_.back());
}

bool SimulatedEnd::ContinueDownload(int slot, std::string_view before) {
  // Asked first, so a refused continuation adds no record that later data would land in.
  if (!session.ContinueDownload(slot)) return false;
  received.downloads[static_cast<std::size_t>(slot)].push_back({.announcedSize = 0, .name = {}, .bytes = std::string(before), .intact = {}, .end = {}, .closedAt = {}});
  return true;
}

SimulatedPair::SimulatedPair(const Options& options)
    : aToB_(LineRate(options), options.damage, options.seed),
      bToA_(LineRate(options), options.damage, options.seed * 7919 + 1),
      a(Facing(options.settings, options.settingsOfB.value_or(options.settings)), aToB_, bToA_, now_),
      b(Facing(options.settingsOfB.value_or(options.settings), options.settings), bToA_, aToB_, now_) {
  // Started only here, when both ends and both lines exist for whatever a session writes.
  a.session.Start(now_);
  b.session.Start(now_);
}

void SimulatedPair::Step() {
  std::optional<Instant> next;
  for (const std::optional<Instant> candidate : {a.wake(), b.wake(), aToB_.NextDelivery(), bToA_.NextDelivery()})
    if (candidate && (!next || *candidate < *next)) next = candidate;
  const Instant before = now_;
  // A wake time already past does not turn the clock back. With nothing pending it moves 1 ms, so
  // `RunUntil` still reaches its limit.
  now_ = next ? std::max(now_, *next) : now_ + std::chrono::milliseconds(1);
  // An end that asks to be woken at once, again and again, without the time moving on, spins: on a
  // real loop it would take a whole core.
  stepsWithoutTime_ = now_ == before ? stepsWithoutTime_ + 1 : 0;
  if (stepsWithoutTime_ > kMostStepsWithoutTime) throw std::logic_error("an end spins: it keeps waking at the same instant");
  // Bytes go in before the timers, so a session sees what arrived at this instant before its timer
  // fires.
  if (const std::string bytes = aToB_.TakeArrived(now_); !bytes.empty()) b.session.OnBytes(bytes, now_);
  if (const std::string bytes = bToA_.TakeArrived(now_); !bytes.empty()) a.session.OnBytes(bytes, now_);
  for (SimulatedEnd* end : {&a, &b}) {
    if (end->wake() && *end->wake() <= now_) {
      // Cleared before the call: `OnTimer` may ask for a new wake, which clearing afterwards would
      // drop.
      end->ClearWake();
      end->session.OnTimer(now_);
    }
  }
}

bool SimulatedPair::RunUntil(const std::function<bool()>& done, Duration limit) {
  const Instant end = now_ + limit;
  while (!done()) {
    // Checked after `done`, so a condition met by the last step counts even if that step passed
    // the limit.
    if (now_ >= end) return false;
    Step();
  }
  return true;
}

void SimulatedPair::RunFor(Duration span) {
  const Instant end = now_ + span;
  RunUntil([&] { return now_ >= end; }, span + std::chrono::seconds(1));
}

bool ArrivedIntact(const Received& received, int slot, const std::string& bytes) {
  const auto& downloads = received.downloads[static_cast<std::size_t>(slot)];
  // Only the latest download in the slot is looked at; one not yet closed has no `intact` value
  // and so does not count.
  return !downloads.empty() && downloads.back().intact == true && downloads.back().bytes == bytes;
}
