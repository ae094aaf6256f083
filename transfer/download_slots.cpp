/*
 * Takes an announced file from name check to closing verdict, with its state kept in slots shared
 * with the sending side. Open picks a local name and creates the file; WriteDownloadData writes,
 * counts and checksums its packets while a timer flushes what is buffered; Close compares the
 * totals and reports the result. A slot is in use while `active` is set: `failed` means bytes are
 * counted but no longer written, `cancelled` that they are dropped. Outcomes go to `wire_`, which
 * is this object's own empty Outcome until UseWire is called.
 */
#include "transfer/download_slots.h"

#include <cerrno>
#include <optional>

#include "exchange/packet.h"
#include "exchange/wire_text.h"
#include "ports/timers.h"
#include "ports/toolkit.h"
#include "ports/window_ops.h"
#include "transfer/download_names.h"
#include "transfer/file_check.h"
#include "transfer/progress_bar.h"
#include "transfer/transfer_slots.h"
#include "transfer/transfer_texts.h"

namespace {

// Five transfers at most hold a name besides this one; the rest is files already on disk.
constexpr int kLastNumber = 9999;

}  // namespace

DownloadSlots::DownloadSlots(TransferSlots& transfer, WindowOps& window, Toolkit& toolkit, FileAccess& files,
                             Timers& timers)
    : slots_(transfer),
      window_(window),
      toolkit_(toolkit),
      files_(files),
      flush_(timers.Make([this] { FlushAll(); })) {}

// Defined here because the header only forward-declares Timer, and destroying its unique_ptr needs
// the full type.
DownloadSlots::~DownloadSlots() = default;

// Takes the lowest free slot: with 0 and 2 busy the file goes to 1. A cancelled slot still counts
// as busy, because late packets carry its number until the sender's close arrives.
void DownloadSlots::AcceptDownload(const std::string& name, std::uint64_t size) {
  int slot = 0;
  while (slot < kSlotCount && slots_.downloads[slot].active) ++slot;
  if (slot == kSlotCount) return;  // all three busy: the name is dropped
  Open(slot, {.size = size, .name = FromWire(name)}, Folders::Dropped);
}

void DownloadSlots::Open(int slot, const FileAnnouncement& file, Folders folders) {
  // An empty DownloadEnd carries no check, so an unfinished file is closed as not whole; a
  // cancelled one just gives up its slot.
  if (slots_.downloads[slot].active) Close(slot, DownloadEnd{});
  const std::string wellFormed = WellFormedUtf8(file.name);
  const std::string local = folders == Folders::Kept ? StoredPath(wellFormed) : LastComponent(wellFormed);
  DownloadSlot& download = slots_.downloads[slot];
  // The slot's state is reset before Create, which may set `failed` through Refuse; a later reset
  // would lose the refusal.
  download.announced = file;
  download.received = {};
  download.damagedPackets = 0;
  download.file.reset();
  download.failed = false;
  download.cancelled = false;
  if (IsStorablePath(local)) {
    Create(slot, local);
  } else {
    download.path = ShownName(local);
    Refuse(slot, DownloadNameRefusedLine(slot, download.path), DownloadNameRefusedReason(download.path));
  }
  // Set last: NameInUse looks at active slots, so a slot already active would find its own path
  // and number the file needlessly. A refused file becomes active too, so its packets and its
  // close still find the slot.
  download.active = true;
  ShowBarAtZero(toolkit_, kDownloadBar[slot]);
}

// A file on disk with this name is replaced unless a transfer is using it, in which case a
// numbered variant is sought. `name` must not refer to the slot's own `path`, because
// CreateVariant overwrites that on each try while building from `name`.
void DownloadSlots::Create(int slot, const std::string& name) {
  DownloadSlot& download = slots_.downloads[slot];
  download.path = name;
  Result<std::unique_ptr<WritableFile>> created =
      NameInUse(name) ? CreateVariant(name, download.path) : files_.CreateForWriting(name, Existing::Replace);
  if (!created) {
    const std::string& tried = created.failure().subject;
    const std::string reason = files_.Reason(created.failure());
    Refuse(slot, DownloadNotCreatedLine(slot, tried, reason), DownloadNotCreatedReason(tried, reason));
    return;
  }
  download.file = std::move(*created);
  window_.LogAppend(DownloadAcceptedLine(slot, download.path));
}

// `failed` makes Write and FlushAll pass the slot over and keeps Close from reporting a second
// outcome. A file already open stays open until the slot is closed or cancelled.
void DownloadSlots::Refuse(int slot, const std::string& line, std::string_view reason) {
  slots_.downloads[slot].failed = true;
  window_.LogAppend(line);
  wire_->Outcome(slot, FileOutcome::NotStored, reason);
}

// "rapor (2).txt", "rapor (3).txt", ...: the first that no transfer uses and no file on disk has.
Result<std::unique_ptr<WritableFile>> DownloadSlots::CreateVariant(const std::string& name, std::string& chosen) {
  // Starts as a name-taken failure so there is something to return even when NameInUse rules out
  // each candidate and no creation is tried.
  Failure taken{.kind = Failure::Kind::System, .errorNumber = EEXIST, .subject = name, .detail = {}};
  for (int number = 2; number <= kLastNumber; ++number) {
    chosen = NumberedName(name, number);
    if (NameInUse(chosen)) continue;
    Result<std::unique_ptr<WritableFile>> created = files_.CreateForWriting(chosen, Existing::Keep);
    if (created || created.failure().errorNumber != EEXIST) return created;
    taken = created.failure();
  }
  return taken;
}

bool DownloadSlots::NameInUse(const std::string& name) const {
  for (const DownloadSlot& download : slots_.downloads) {
    if (download.active && download.path == name) return true;
  }
  // Without this check Create could replace a file on disk while it is being sent.
  for (const UploadSlot& upload : slots_.uploads) {
    if (upload.active && files_.IsWorkingFile(name, upload.path)) return true;
  }
  return false;
}

void DownloadSlots::WriteDownloadData(int slot, std::string_view bytes, bool wellFormed) {
  DownloadSlot& download = slots_.downloads[slot];
  if (!download.active || download.cancelled) return;  // nothing of this number is being received
  // A damaged packet is still written and counted, so later bytes keep their place; the tally
  // alone makes Whole false.
  if (!wellFormed) ++download.damagedPackets;
  Write(slot, bytes);
  AddToCheck(download.received, bytes);
  ShowProgress(toolkit_, kDownloadBar[slot], download.receivedBytes(), static_cast<std::int64_t>(download.announced.size));
  // A running timer is left alone: packets at 0, 100 and 200 ms share the flush due at 250 ms.
  // Restarting it for each would put the flush off while data keeps coming.
  if (!bytes.empty() && !flush_->Running()) flush_->Start(kFlushAfter);
}

void DownloadSlots::Write(int slot, std::string_view bytes) {
  DownloadSlot& download = slots_.downloads[slot];
  // Also covers a file that was never created, whose pointer is null.
  if (download.failed) return;
  if (const Result<void> written = download.file->Write(bytes); !written) WriteFailed(slot, written.failure());
}

void DownloadSlots::FlushAll() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    DownloadSlot& download = slots_.downloads[slot];
    if (!download.active || download.failed || download.cancelled) continue;
    if (const Result<void> flushed = download.file->Flush(); !flushed) WriteFailed(slot, flushed.failure());
  }
}

void DownloadSlots::WriteFailed(int slot, const Failure& failure) {
  const DownloadSlot& download = slots_.downloads[slot];
  const std::string reason = files_.Reason(failure);
  Refuse(slot, DownloadWriteFailedLine(slot, download.path, reason),
         DownloadWriteFailedReason(download.path, reason));
}

void DownloadSlots::Close(int slot, const std::optional<DownloadEnd>& checked) {
  DownloadSlot& download = slots_.downloads[slot];
  if (!download.active) return;  // nothing of this number is being received
  if (download.cancelled) {
    download.active = false;  // its line went at the cancel
    return;
  }
  const bool refused = download.failed;
  // A file that was never created was refused, which its line already tells.
  const Result<void> closed = download.file ? download.file->Close() : Result<void>();
  toolkit_.SetBarVisible(kDownloadBar[slot], false);
  download.active = false;
  // The file is closed before the verdict is worded, because closing can be where a delayed write
  // error shows up.
  const std::string line = CloseLine(slot, closed, checked);
  window_.LogAppend(line);
  if (!refused) TellClosed(slot, closed, checked);
  download.file.reset();
  window_.TellNews(
      {.kind = WindowNews::Kind::FileReceived, .title = kDownloadEndedTitle, .text = std::string(WithoutTags(line))});
}

// The sender hears of each file once: here, unless it heard at once that the file cannot be stored.
void DownloadSlots::TellClosed(int slot, const Result<void>& closed, const std::optional<DownloadEnd>& checked) {
  const DownloadSlot& download = slots_.downloads[slot];
  if (!closed) {
    const std::string reason = DownloadWriteFailedReason(download.path, files_.Reason(closed.failure()));
    wire_->Outcome(slot, FileOutcome::NotStored, reason);
    return;
  }
  wire_->Outcome(slot, Whole(slot, checked) ? FileOutcome::Stored : FileOutcome::NotWhole, {});
}

// The legacy size header holds the size modulo 2^28; the fast mode's announcement holds all of it.
bool DownloadSlots::MatchesSize(int slot, bool exact) const {
  // By that rule a legacy file of 268435556 bytes is announced as 100, so its two counts cannot
  // simply be compared for equality.
  const DownloadSlot& download = slots_.downloads[slot];
  return exact ? download.received.length == download.announced.size
               : MatchesAnnouncedSize(download.receivedBytes(), static_cast<std::int64_t>(download.announced.size));
}

bool DownloadSlots::Intact(int slot, const DownloadEnd& end) const { return end.sent == slots_.downloads[slot].received; }

bool DownloadSlots::Whole(int slot, const std::optional<DownloadEnd>& checked) const {
  return slots_.downloads[slot].damagedPackets == 0 && MatchesSize(slot, checked.has_value()) &&
         (!checked || Intact(slot, *checked));
}

// "başarıyla kaydedildi" only when the file is whole (Whole) and every byte reached the disk.
std::string DownloadSlots::CloseLine(int slot, const Result<void>& closed,
                                     const std::optional<DownloadEnd>& checked) const {
  const DownloadSlot& download = slots_.downloads[slot];
  if (download.failed) return DownloadNotSavedLine(slot, download.path, {});
  if (!closed) return DownloadNotSavedLine(slot, download.path, files_.Reason(closed.failure()));
  const bool sizeMatches = MatchesSize(slot, checked.has_value());
  const std::uint64_t received = download.received.length;
  // In the legacy protocol the announced size is the file's length when its sender opened it, and the
  // sender reads on to the file's end: bytes beyond that size are the file's own. The fast mode sends
  // what it announced, so there any other count is a fault.
  const bool grew = !checked && !sizeMatches && received > download.announced.size;
  // Legacy example: 1000 bytes announced and 1200 received undamaged gives this line, while 800
  // received falls through to the damaged one.
  if (download.damagedPackets == 0 && grew) return DownloadLongerLine(slot, download.path, download.announced.size, received);
  if (download.damagedPackets != 0 || !sizeMatches) {
    return DownloadDamagedLine(slot, download.path, {.announced = download.announced.size,
                                                      .received = received,
                                                      .sizeDiffers = !sizeMatches,
                                                      .damagedPackets = download.damagedPackets});
  }
  if (!checked || Intact(slot, *checked)) return DownloadSavedLine(slot, download.path);
  if (!checked->sent) return DownloadNotClosedLine(slot, download.path);
  // The arrived count equals the announced size by now, yet the sender's closing count may still
  // differ: 1000 announced and received against 990 sent fails on the count.
  const FileCheck& sent = *checked->sent;
  const FileCheck& arrived = download.received;
  return DownloadCheckFailedLine(slot, download.path, {.sentCount = sent.length,
                                                        .receivedCount = arrived.length,
                                                        .countMatches = sent.length == arrived.length,
                                                        .crcMatches = sent.crc32 == arrived.crc32});
}

// Only logs and hides: the slots stay active and their files open, for CloseAll to close. No
// outcome is sent.
void DownloadSlots::PeerGone() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const DownloadSlot& download = slots_.downloads[slot];
    if (!download.active || download.cancelled) continue;
    window_.LogAppend(DownloadPeerGoneLine(slot, download.path, download.receivedBytes(), download.announced.size));
    toolkit_.SetBarVisible(kDownloadBar[slot], false);
  }
}

bool DownloadSlots::Cancel(int slot, PartChoice part, Canceller by) {
  DownloadSlot& download = slots_.downloads[slot];
  if (!download.active || download.cancelled) return false;
  // The slot stays active, so AcceptDownload cannot give it to another file while packets of this
  // one are still under way.
  download.cancelled = true;
  const std::string settled = SettlePart(slot, part);
  toolkit_.SetBarVisible(kDownloadBar[slot], false);
  const std::string line =
      DownloadCancelledLine(slot, download.path, by, download.receivedBytes(), download.announced.size, settled);
  window_.LogAppend(line);
  // The user who cancels needs no news of it; the part the peer left is there to be opened.
  if (by == Canceller::Peer) {
    window_.TellNews(
        {.kind = WindowNews::Kind::FileReceived, .title = kDownloadEndedTitle, .text = std::string(WithoutTags(line))});
  }
  return true;
}

std::string DownloadSlots::SettlePart(int slot, PartChoice part) {
  DownloadSlot& download = slots_.downloads[slot];
  // No file means creation was refused, so `path` may name something this slot does not own;
  // returning here keeps the removal below from touching it.
  if (!download.file) return DownloadPartNone();
  const Result<void> closed = download.file->Close();
  download.file.reset();
  if (part == PartChoice::Keep) return closed ? DownloadPartKept() : DownloadPartNotKept(files_.Reason(closed.failure()));
  const Result<void> removed = files_.RemoveWorkingFile(download.path);
  return removed ? DownloadPartRemoved() : DownloadPartNotRemoved(files_.Reason(removed.failure()));
}

// Files are closed without a verdict, a log line or an outcome, including those PeerGone left
// open.
void DownloadSlots::CloseAll() {
  flush_->Stop();
  for (DownloadSlot& download : slots_.downloads) {
    if (download.file) (void)download.file->Close();
    download.file.reset();
    download.active = false;
  }
}
