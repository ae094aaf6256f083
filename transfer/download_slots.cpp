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
#include "transfer/free_name.h"
#include "transfer/progress_bar.h"
#include "transfer/transfer_slots.h"
#include "transfer/transfer_texts.h"

DownloadSlots::DownloadSlots(TransferSlots& transfer, WindowOps& window, Toolkit& toolkit, FileAccess& files,
                             Timers& timers)
    : slots_(transfer),
      window_(window),
      toolkit_(toolkit),
      files_(files),
      partials_(files),
      flush_(timers.Make([this] { FlushAll(); })) {}

DownloadSlots::~DownloadSlots() = default;

void DownloadSlots::AcceptDownload(const std::string& name, std::uint64_t size) {
  int slot = 0;
  while (slot < kSlotCount && slots_.downloads[slot].active) ++slot;
  if (slot == kSlotCount) return;  // all three busy: the name is dropped
  Open(slot, {.size = size, .name = FromWire(name)}, Folders::Dropped);
}

// The slot takes its file's name once it is open, so that its own does not count as in use.
void DownloadSlots::Open(int slot, const FileAnnouncement& file, Folders folders) {
  const std::optional<std::string> local = Prepare(slot, file, folders);
  if (local && folders == Folders::Dropped) Create(slot, *local);
  if (local && folders == Folders::Kept) {
    NamePartial(slot, *local);
    BeginPartial(slot, false);
  }
  Activate(slot);
}

KeptPart DownloadSlots::OpenResumable(int slot, const FileAnnouncement& file, FileTime modified) {
  const std::optional<std::string> local = Prepare(slot, file, Folders::Kept);
  if (local) NamePartial(slot, *local);
  Activate(slot);
  if (!local) return {};
  DownloadSlot& download = slots_.downloads[slot];
  download.modified = modified;
  const KeptPart kept = partials_.Kept(download.partial, {.size = file.size, .modified = modified, .name = file.name});
  if (kept.state == KeptPart::State::Changed) window_.LogAppend(DownloadRestartedLine(slot, download.path, Restart::Changed));
  download.kept = kept.prefix;
  return kept;
}

void DownloadSlots::Start(int slot, std::uint64_t offset) {
  DownloadSlot& download = slots_.downloads[slot];
  if (!download.active || download.failed || download.file) return;
  if (offset != 0 && offset != download.kept.length) {
    Refuse(slot, DownloadBadStartLine(slot, download.path, offset), DownloadBadStartReason(download.path, offset));
    return;
  }
  if (offset == 0 && download.kept.length > 0) window_.LogAppend(DownloadRestartedLine(slot, download.path, Restart::Mismatch));
  BeginPartial(slot, offset > 0);
}

std::optional<std::string> DownloadSlots::Prepare(int slot, const FileAnnouncement& file, Folders folders) {
  if (slots_.downloads[slot].active) Close(slot, DownloadEnd{});
  const std::string wellFormed = WellFormedUtf8(file.name);
  const std::string local = folders == Folders::Kept ? StoredPath(wellFormed) : LastComponent(wellFormed);
  DownloadSlot& download = slots_.downloads[slot];
  download.announced = file;
  download.received = {};
  download.damagedPackets = 0;
  download.file.reset();
  download.failed = false;
  download.cancelled = false;
  download.partial.clear();
  download.modified.reset();
  download.kept = {};
  download.path.clear();
  if (IsStorablePath(local)) return local;
  download.path = ShownName(local);
  Refuse(slot, DownloadNameRefusedLine(slot, download.path), DownloadNameRefusedReason(download.path));
  return std::nullopt;
}

void DownloadSlots::Activate(int slot) {
  slots_.downloads[slot].active = true;
  ShowBarAtZero(toolkit_, kDownloadBar[slot]);
}

void DownloadSlots::NamePartial(int slot, const std::string& wanted) {
  DownloadSlot& download = slots_.downloads[slot];
  int number = 1;
  for (download.path = wanted; NameInUse(download.path);) download.path = NumberedName(wanted, ++number);
  download.partial = PartialName(download.path);
}

// A partial is this program's own: one begun anew replaces what was kept under its name.
void DownloadSlots::BeginPartial(int slot, bool resumed) {
  DownloadSlot& download = slots_.downloads[slot];
  const PartialRecord record{.size = download.announced.size, .modified = download.modified, .name = download.announced.name};
  Result<std::unique_ptr<WritableFile>> opened =
      resumed ? files_.OpenForAppending(download.partial) : files_.CreateForWriting(download.partial, Existing::Replace);
  Result<void> recorded = resumed || !opened ? Result<void>() : partials_.WriteRecord(download.partial, record);
  if (!opened || !recorded) {
    const std::string reason = files_.Reason(opened ? recorded.failure() : opened.failure());
    Refuse(slot, DownloadNotCreatedLine(slot, download.path, reason), DownloadNotCreatedReason(download.path, reason));
    return;
  }
  download.file = std::move(*opened);
  download.received = resumed ? download.kept : FileCheck{};
  window_.LogAppend(resumed ? DownloadResumedLine(slot, download.path, download.kept.length, download.announced.size)
                            : DownloadAcceptedLine(slot, download.path));
}

Result<void> DownloadSlots::Promote(int slot) {
  DownloadSlot& download = slots_.downloads[slot];
  const std::string wanted = download.path;
  download.path.clear();  // the slot does not hold its own name
  Result<std::string> promoted = partials_.Promote(
      download.partial, wanted, [this](const std::string& name) { return NameInUse(name); }, download.modified);
  download.path = promoted ? *promoted : wanted;
  if (!promoted) return promoted.failure();
  download.partial.clear();
  if (download.path != wanted) window_.LogAppend(DownloadNameTakenLine(slot, wanted, download.path));
  return {};
}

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

void DownloadSlots::Refuse(int slot, const std::string& line, std::string_view reason) {
  slots_.downloads[slot].failed = true;
  window_.LogAppend(line);
  wire_->Outcome(slot, FileOutcome::NotStored, reason);
}

// "rapor (2).txt", "rapor (3).txt", ...: the first that no transfer uses and no file on disk has.
Result<std::unique_ptr<WritableFile>> DownloadSlots::CreateVariant(const std::string& name, std::string& chosen) {
  return FirstFreeName<std::unique_ptr<WritableFile>>(
      name, 2, [this](const std::string& tried) { return NameInUse(tried); },
      [this](const std::string& tried) { return files_.CreateForWriting(tried, Existing::Keep); }, chosen);
}

bool DownloadSlots::NameInUse(const std::string& name) const {
  for (const DownloadSlot& download : slots_.downloads) {
    if (download.active && download.path == name) return true;
  }
  for (const UploadSlot& upload : slots_.uploads) {
    if (upload.active && files_.IsWorkingFile(name, upload.path)) return true;
  }
  return false;
}

void DownloadSlots::WriteDownloadData(int slot, std::string_view bytes, bool wellFormed) {
  DownloadSlot& download = slots_.downloads[slot];
  if (!download.active || download.cancelled) return;  // nothing of this number is being received
  if (!wellFormed) ++download.damagedPackets;
  Write(slot, bytes);
  AddToCheck(download.received, bytes);
  ShowProgress(toolkit_, kDownloadBar[slot], download.receivedBytes(), static_cast<std::int64_t>(download.announced.size));
  if (!bytes.empty() && !flush_->Running()) flush_->Start(kFlushAfter);
}

void DownloadSlots::Write(int slot, std::string_view bytes) {
  DownloadSlot& download = slots_.downloads[slot];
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
  Result<void> closed = download.file ? download.file->Close() : Result<void>();
  const bool partial = !download.partial.empty() && download.file && !refused;
  if (partial && closed && Whole(slot, checked)) closed = Promote(slot);
  toolkit_.SetBarVisible(kDownloadBar[slot], false);
  download.active = false;
  std::string line = CloseLine(slot, closed, checked);
  if (partial && closed && !download.partial.empty()) line += KeptPartialSentence(download.partial);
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
  if (download.damagedPackets == 0 && grew) return DownloadLongerLine(slot, download.path, download.announced.size, received);
  if (download.damagedPackets != 0 || !sizeMatches) {
    return DownloadDamagedLine(slot, download.path, {.announced = download.announced.size,
                                                      .received = received,
                                                      .sizeDiffers = !sizeMatches,
                                                      .damagedPackets = download.damagedPackets});
  }
  if (!checked || Intact(slot, *checked)) return DownloadSavedLine(slot, download.path);
  if (!checked->sent) return DownloadNotClosedLine(slot, download.path);
  const FileCheck& sent = *checked->sent;
  const FileCheck& arrived = download.received;
  return DownloadCheckFailedLine(slot, download.path, {.sentCount = sent.length,
                                                        .receivedCount = arrived.length,
                                                        .countMatches = sent.length == arrived.length,
                                                        .crcMatches = sent.crc32 == arrived.crc32});
}

void DownloadSlots::PeerGone() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const DownloadSlot& download = slots_.downloads[slot];
    if (!download.active || download.cancelled) continue;
    const std::string line = DownloadPeerGoneLine(slot, download.path, download.receivedBytes(), download.announced.size);
    window_.LogAppend(download.partial.empty() || download.failed ? line : line + KeptPartialSentence(download.partial));
    toolkit_.SetBarVisible(kDownloadBar[slot], false);
  }
}

bool DownloadSlots::Cancel(int slot, PartChoice part, Canceller by) {
  DownloadSlot& download = slots_.downloads[slot];
  if (!download.active || download.cancelled) return false;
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
  if (!download.file) return DownloadPartNone();
  const Result<void> closed = download.file->Close();
  download.file.reset();
  if (part == PartChoice::Keep) return closed ? DownloadPartKept() : DownloadPartNotKept(files_.Reason(closed.failure()));
  // A fast-mode part goes with its record; the legacy exchange writes under the name itself.
  const Result<void> removed =
      download.partial.empty() ? files_.RemoveWorkingFile(download.path) : partials_.Remove(download.partial);
  return removed ? DownloadPartRemoved() : DownloadPartNotRemoved(files_.Reason(removed.failure()));
}

void DownloadSlots::LinkLost() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    DownloadSlot& download = slots_.downloads[slot];
    if (!download.active) continue;
    if (std::exchange(download.cancelled, false)) {  // settled at its cancel: only its slot was held
      download.active = false;
      continue;
    }
    if (download.file) (void)download.file->Close();  // a failure shows at the resume, in the kept part's check
    download.file.reset();
    download.active = false;
    window_.LogAppend(download.partial.empty()
                          ? DownloadPeerGoneLine(slot, download.path, download.receivedBytes(), download.announced.size)
                          : DownloadLinkLostLine(slot, download.path, download.receivedBytes(), download.announced.size));
    toolkit_.SetBarVisible(kDownloadBar[slot], false);
  }
}

void DownloadSlots::RemoveStalePartials(FileTime now) {
  constexpr FileTime kWeek = FileTime{7} * 24 * 3600 * 1'000'000'000;
  const std::vector<std::string> removed = partials_.RemoveOlderThan(now - kWeek);
  if (!removed.empty()) window_.LogAppend(StalePartialsRemovedLine(removed));
}

void DownloadSlots::CloseAll() {
  flush_->Stop();
  for (DownloadSlot& download : slots_.downloads) {
    if (download.file) (void)download.file->Close();
    download.file.reset();
    download.active = false;
  }
}
