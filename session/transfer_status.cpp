#include "session/transfer_status.h"

#include <algorithm>
#include <limits>

#include "ports/window_ops.h"
#include "session/session_texts.h"
#include "transfer/download_names.h"
#include "transfer/transfer_slots.h"

namespace {

constexpr int kBars = 2 * kSlotCount;
constexpr char kTooltipBreak[] = "\n";
constexpr char kStatusBreak[] = " · ";
// What leaves the figures after it room in the status bar; the tooltip has the whole name.
constexpr std::size_t kLongestNameShown = 32;

}  // namespace

TransferStatus::TransferStatus(const TransferSlots& transfer, WindowOps& window, Timers& timers, Line& line)
    : slots_(transfer), window_(window), timers_(timers), line_(&line) {}

void TransferStatus::UseLine(Line& line) {
  line_ = &line;
  Refresh();
}

void TransferStatus::Follow() {
  const bool moving = FilesMove(slots_);
  if (moving != shownMoving_ || (moving && timers_.Now() - shownAt_ >= kEvery)) Refresh();
}

TransferStatus::Slot TransferStatus::SlotOf(int index) const {
  if (index < kSlotCount) {
    const UploadSlot& upload = slots_.uploads[index];
    return {upload.active, LastComponent(upload.path), upload.sentBytes(), upload.size};
  }
  const DownloadSlot& download = slots_.downloads[index - kSlotCount];
  // A hostile announced size beyond any file is shown as the largest a file can have.
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return {download.receiving(), download.path, download.receivedBytes(),
          static_cast<std::int64_t>(std::min(download.announced.size, kLargest))};
}

void TransferStatus::Refresh() {
  shownAt_ = timers_.Now();
  const Instant now = shownAt_.time_since_epoch();
  // Every slot counted before any share of a way's rate is formed.
  for (int index = 0; index < kBars; ++index) Count(index, SlotOf(index), now);
  for (int index = 0; index < kBars; ++index) {
    const Slot slot = SlotOf(index);
    if (!slot.active) continue;
    const FileFigures figures{slot.name, slot.done, slot.size, FileRate(index, now)};
    window_.ShowBarDetails(index + 1, FileDetails(figures, kTooltipBreak));
  }
  window_.ShowStatus(StatusText(now));
  shownMoving_ = FilesMove(slots_);
}

// A slot's bytes since it was last counted went over the time between; a new file starts afresh.
void TransferStatus::Count(int index, const Slot& slot, Instant now) {
  Meter& meter = meters_[index];
  if (slot.active && meter.active && slot.done > meter.counted) {
    meter.rate.Add(meter.countedAt, now, static_cast<std::size_t>(slot.done - meter.counted));
  }
  if (slot.active && !meter.active) meter.rate.Clear();
  meter.active = slot.active;
  meter.counted = slot.done;
  meter.countedAt = now;
}

// The rate of a way: what the end measured on the line, where it measures one, else the sum of its
// files' own; never above what the line carries of the files.
double TransferStatus::WayRate(int first, Instant now) {
  const std::optional<double> measured = first == 0 ? line_->SendRate(now) : line_->ReceiveRate(now);
  return std::min(measured.value_or(OwnRates(first, now)), line_->CharactersPerSecond() * Shrink(first, now));
}

// Not held to the line's rate: these only share out the way's rate, which is.
double TransferStatus::OwnRate(int index, Instant now) {
  return SlotOf(index).active ? meters_[index].rate.PerSecond(now, std::numeric_limits<double>::infinity()) : 0;
}

double TransferStatus::OwnRates(int first, Instant now) {
  double sum = 0;
  for (int index = first; index < first + kSlotCount; ++index) sum += OwnRate(index, now);
  return sum;
}

// A file's share of its way's rate is its share of the bytes its slot moved (an upload's count runs
// ahead of the line by what the fast mode has read into its window, most of all as the file starts);
// before any slot has moved, an even share.
double TransferStatus::FileRate(int index, Instant now) {
  const int first = index < kSlotCount ? 0 : kSlotCount;
  const double all = OwnRates(first, now);
  if (all > 0) return WayRate(first, now) * OwnRate(index, now) / all;
  int files = 0;
  for (int other = first; other < first + kSlotCount; ++other) files += SlotOf(other).active ? 1 : 0;
  return WayRate(first, now) / files;
}

std::string TransferStatus::Direction(const char* way, int first, Instant now) {
  std::int64_t left = 0;
  int files = 0;
  for (int index = first; index < first + kSlotCount; ++index) {
    const Slot slot = SlotOf(index);
    if (!slot.active) continue;
    ++files;
    // Held at the largest count: a hostile announced size may be near it in more than one slot.
    const std::int64_t remaining = std::max<std::int64_t>(slot.size - slot.done, 0);
    left = remaining > std::numeric_limits<std::int64_t>::max() - left ? std::numeric_limits<std::int64_t>::max()
                                                                       : left + remaining;
  }
  if (files == 0) return {};
  const double rate = WayRate(first, now);
  const std::string shrink = ShrinkText(Shrink(first, now));
  return std::string(kStatusBreak) + way + " " + RateText(rate) + ", " + TimeLeftText(left, rate) +
         (shrink.empty() ? "" : ", " + shrink);
}

// One file alone is told in full; several, by their rate and time left each way.
std::string TransferStatus::StatusText(Instant now) {
  std::string text = line_->Mode();
  int files = 0;
  int only = 0;
  for (int index = 0; index < kBars; ++index) {
    if (SlotOf(index).active) {
      ++files;
      only = index;
    }
  }
  if (files == 1) {
    const Slot slot = SlotOf(only);
    const std::string name = ShortName(slot.name, kLongestNameShown);
    const FileFigures figures{name, slot.done, slot.size, FileRate(only, now)};
    const char* way = only < kSlotCount ? kOutgoingWay : kIncomingWay;
    const std::string shrink = ShrinkText(Shrink(only < kSlotCount ? 0 : kSlotCount, now));
    return text + kStatusBreak + way + " " + FileDetails(figures, kStatusBreak) +
           (shrink.empty() ? "" : kStatusBreak + shrink);
  }
  if (files == 0) return text;
  text += Direction(kOutgoingWay, 0, now);
  text += Direction(kIncomingWay, kSlotCount, now);
  return text;
}
