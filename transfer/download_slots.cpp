#include "transfer/download_slots.h"

#include <cerrno>

#include "exchange/packet.h"
#include "exchange/wire_text.h"
#include "fast/checks.h"
#include "ports/timers.h"
#include "ports/toolkit.h"
#include "ports/window_ops.h"
#include "transfer/download_names.h"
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

DownloadSlots::~DownloadSlots() = default;

void DownloadSlots::AcceptDownload(const std::string& name, std::uint64_t size) {
  int slot = 0;
  while (slot < kSlotCount && slots_.downloads[slot].active) ++slot;
  if (slot == kSlotCount) return;  // all three busy: the name is dropped
  Open(slot, size, FromWire(name), Folders::Dropped);
}

void DownloadSlots::Open(int slot, std::uint64_t size, const std::string& name, Folders folders) {
  if (slots_.downloads[slot].active) Close(slot, DownloadEnd{});
  const std::string wellFormed = WellFormedUtf8(name);
  const std::string local = folders == Folders::Kept ? StoredPath(wellFormed) : LastComponent(wellFormed);
  DownloadSlot& download = slots_.downloads[slot];
  download.size = size;
  download.received = 0;
  download.receivedCrc = 0;
  download.damagedPackets = 0;
  download.file.reset();
  download.failed = false;
  if (IsStorablePath(local)) {
    Create(slot, local);
  } else {
    download.path = ShownName(local);
    Refuse(slot, DownloadNameRefusedLine(slot, download.path), DownloadNameRefusedReason(download.path));
  }
  download.active = true;
  ShowBarAtZero(toolkit_, kDownloadBar[slot]);
}

void DownloadSlots::Create(int slot, const std::string& name) {
  DownloadSlot& download = slots_.downloads[slot];
  download.path = name;
  OpenResult<WritableFile> created =
      NameInUse(name) ? CreateVariant(name, download.path) : files_.CreateForWriting(name, Existing::Replace);
  download.file = std::move(created.file);
  if (download.file) {
    window_.LogAppend(DownloadAcceptedLine(slot, download.path));
  } else {
    Refuse(slot, DownloadNotCreatedLine(slot, created.error), created.error);
  }
}

void DownloadSlots::Refuse(int slot, const std::string& line, std::string_view reason) {
  slots_.downloads[slot].failed = true;
  window_.LogAppend(line);
  wire_->Outcome(slot, FileOutcome::NotStored, reason);
}

// "rapor (2).txt", "rapor (3).txt", ...: the first that no transfer uses and no file on disk has.
OpenResult<WritableFile> DownloadSlots::CreateVariant(const std::string& name, std::string& chosen) {
  OpenResult<WritableFile> created;
  for (int number = 2; number <= kLastNumber; ++number) {
    chosen = NumberedName(name, number);
    if (NameInUse(chosen)) continue;
    created = files_.CreateForWriting(chosen, Existing::Keep);
    if (created.errorNumber != EEXIST) return created;
  }
  return created;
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
  if (!download.active) return;  // nothing of this number is being received
  if (!wellFormed) ++download.damagedPackets;
  for (const char byte : bytes) Write(slot, static_cast<std::uint8_t>(byte));
  download.received += static_cast<std::int64_t>(bytes.size());
  download.receivedCrc = Crc32(bytes, download.receivedCrc);
  ShowProgress(toolkit_, kDownloadBar[slot], download.received, download.size);
  if (!bytes.empty() && !flush_->Running()) flush_->Start(kFlushAfter);
}

void DownloadSlots::Write(int slot, std::uint8_t byte) {
  DownloadSlot& download = slots_.downloads[slot];
  if (download.failed || download.file->WriteByte(byte)) return;
  WriteFailed(slot);
}

void DownloadSlots::FlushAll() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    DownloadSlot& download = slots_.downloads[slot];
    if (download.active && !download.failed && !download.file->Flush()) WriteFailed(slot);
  }
}

void DownloadSlots::WriteFailed(int slot) {
  DownloadSlot& download = slots_.downloads[slot];
  const std::string reason = download.file->FailureReason();
  Refuse(slot, DownloadWriteFailedLine(slot, download.path, reason),
         DownloadWriteFailedReason(download.path, reason));
}

void DownloadSlots::Close(int slot, const std::optional<DownloadEnd>& checked) {
  DownloadSlot& download = slots_.downloads[slot];
  if (!download.active) return;  // nothing of this number is being received
  const bool refused = download.failed;
  const bool closed = download.file && download.file->Close();
  toolkit_.SetBarVisible(kDownloadBar[slot], false);
  download.active = false;
  const std::string line = CloseLine(slot, closed, checked);
  window_.LogAppend(line);
  if (!refused) TellClosed(slot, closed, checked);
  download.file.reset();
  window_.TellNews(
      {.kind = WindowNews::Kind::FileReceived, .title = kDownloadEndedTitle, .text = std::string(WithoutTags(line))});
}

// The sender hears of each file once: here, unless it heard at once that the file cannot be stored.
void DownloadSlots::TellClosed(int slot, bool closed, const std::optional<DownloadEnd>& checked) {
  const DownloadSlot& download = slots_.downloads[slot];
  if (!closed) {
    const std::string reason = DownloadWriteFailedReason(download.path, download.file->FailureReason());
    wire_->Outcome(slot, FileOutcome::NotStored, reason);
    return;
  }
  wire_->Outcome(slot, Whole(slot, checked) ? FileOutcome::Stored : FileOutcome::NotWhole, {});
}

// The legacy size header holds the size modulo 2^28; the fast mode's announcement holds all of it.
bool DownloadSlots::MatchesSize(int slot, bool exact) const {
  const DownloadSlot& download = slots_.downloads[slot];
  const auto received = static_cast<std::uint64_t>(download.received);
  return exact ? received == download.size
               : MatchesAnnouncedSize(download.received, static_cast<std::int64_t>(download.size));
}

FileCheck DownloadSlots::Received(int slot) const {
  const DownloadSlot& download = slots_.downloads[slot];
  return {.length = static_cast<std::uint64_t>(download.received), .crc32 = download.receivedCrc};
}

bool DownloadSlots::Intact(int slot, const DownloadEnd& end) const { return end.sent == Received(slot); }

bool DownloadSlots::Whole(int slot, const std::optional<DownloadEnd>& checked) const {
  return slots_.downloads[slot].damagedPackets == 0 && MatchesSize(slot, checked.has_value()) &&
         (!checked || Intact(slot, *checked));
}

// "başarıyla kaydedildi" only when the file is whole (Whole) and every byte reached the disk.
std::string DownloadSlots::CloseLine(int slot, bool closed, const std::optional<DownloadEnd>& checked) const {
  const DownloadSlot& download = slots_.downloads[slot];
  if (download.failed) return DownloadNotSavedLine(slot, download.path, {});
  if (!closed) return DownloadNotSavedLine(slot, download.path, download.file->FailureReason());
  const bool sizeMatches = MatchesSize(slot, checked.has_value());
  const auto received = static_cast<std::uint64_t>(download.received);
  // In the legacy protocol the announced size is the file's length when its sender opened it, and the
  // sender reads on to the file's end: bytes beyond that size are the file's own. The fast mode sends
  // what it announced, so there any other count is a fault.
  const bool grew = !checked && !sizeMatches && received > download.size;
  if (download.damagedPackets == 0 && grew) return DownloadLongerLine(slot, download.path, download.size, received);
  if (download.damagedPackets != 0 || !sizeMatches) {
    return DownloadDamagedLine(slot, download.path, {.announced = download.size,
                                                      .received = received,
                                                      .sizeDiffers = !sizeMatches,
                                                      .damagedPackets = download.damagedPackets});
  }
  if (!checked || Intact(slot, *checked)) return DownloadSavedLine(slot, download.path);
  if (!checked->sent) return DownloadNotClosedLine(slot, download.path);
  const FileCheck& sent = *checked->sent;
  const FileCheck arrived = Received(slot);
  return DownloadCheckFailedLine(slot, download.path, {.sentCount = sent.length,
                                                        .receivedCount = arrived.length,
                                                        .countMatches = sent.length == arrived.length,
                                                        .crcMatches = sent.crc32 == arrived.crc32});
}

void DownloadSlots::PeerGone() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const DownloadSlot& download = slots_.downloads[slot];
    if (!download.active) continue;
    window_.LogAppend(DownloadPeerGoneLine(slot, download.path, download.received, download.size));
    toolkit_.SetBarVisible(kDownloadBar[slot], false);
  }
}

void DownloadSlots::CloseAll() {
  flush_->Stop();
  for (DownloadSlot& download : slots_.downloads) {
    if (download.file) download.file->Close();
    download.file.reset();
    download.active = false;
  }
}
