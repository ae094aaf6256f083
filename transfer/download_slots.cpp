#include "transfer/download_slots.h"

#include <cerrno>

#include "exchange/exchange_state.h"
#include "exchange/packet.h"
#include "exchange/wire_text.h"
#include "fast/checks.h"
#include "ports/timers.h"
#include "ports/toolkit.h"
#include "ports/window_ops.h"
#include "transfer/download_names.h"
#include "transfer/progress_bar.h"
#include "transfer/transfer_texts.h"

namespace {

// Five transfers at most hold a name besides this one; the rest is files already on disk.
constexpr int kLastNumber = 9999;

}  // namespace

DownloadSlots::DownloadSlots(ExchangeState& state, WindowOps& window, Toolkit& toolkit, FileAccess& files,
                             Timers& timers)
    : state_(state),
      window_(window),
      toolkit_(toolkit),
      files_(files),
      flush_(timers.Make([this] { FlushAll(); })) {}

DownloadSlots::~DownloadSlots() = default;

void DownloadSlots::AcceptDownload(const std::string& name) {
  int slot = 0;
  while (slot < kSlotCount && state_.downloads[slot].active) ++slot;
  if (slot == kSlotCount) return;  // all three busy: the name is dropped
  Open(slot, state_.announcedSize, FromWire(name), Folders::Dropped);
}

void DownloadSlots::Open(int slot, std::int64_t size, const std::string& name, Folders folders) {
  if (state_.downloads[slot].active) Close(slot, false);
  const std::string local = folders == Folders::Kept ? StoredPath(name) : LastComponent(name);
  DownloadSlot& download = state_.downloads[slot];
  download.size = size;
  download.received = 0;
  download.receivedCrc = 0;
  download.damagedPackets = 0;
  if (IsStorablePath(local)) {
    Create(slot, local);
  } else {
    download.path = ShownName(local);
    download.file.reset();
    download.failed = true;
    window_.LogAppend(DownloadNameRefusedLine(slot + 1, download.path));
  }
  download.active = true;
  ShowBarAtZero(toolkit_, kDownloadBar[slot]);
}

void DownloadSlots::Create(int slot, const std::string& name) {
  DownloadSlot& download = state_.downloads[slot];
  download.path = name;
  OpenResult<WritableFile> created =
      NameInUse(name) ? CreateVariant(name, download.path) : files_.CreateForWriting(name, Existing::Replace);
  download.file = std::move(created.file);
  download.failed = !download.file;
  window_.LogAppend(download.failed ? DownloadNotCreatedLine(slot + 1, created.error)
                                    : DownloadAcceptedLine(slot + 1, download.path));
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
  for (const DownloadSlot& download : state_.downloads) {
    if (download.active && download.path == name) return true;
  }
  for (const UploadSlot& upload : state_.uploads) {
    if (upload.active && files_.IsWorkingFile(name, upload.path)) return true;
  }
  return false;
}

void DownloadSlots::WriteDownloadData(int slot, std::string_view bytes, bool wellFormed) {
  const int index = slot - 1;
  DownloadSlot& download = state_.downloads[index];
  if (!download.active) return;  // nothing of this number is being received
  if (!wellFormed) ++download.damagedPackets;
  for (const char byte : bytes) Write(index, static_cast<std::uint8_t>(byte));
  download.received += static_cast<std::int64_t>(bytes.size());
  download.receivedCrc = Crc32(bytes, download.receivedCrc);
  ShowProgress(toolkit_, kDownloadBar[index], download.received, download.size);
  if (!bytes.empty() && !flush_->Running()) flush_->Start(kFlushAfter);
}

void DownloadSlots::Write(int slot, std::uint8_t byte) {
  DownloadSlot& download = state_.downloads[slot];
  if (download.failed || download.file->WriteByte(byte)) return;
  WriteFailed(slot);
}

void DownloadSlots::FlushAll() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    DownloadSlot& download = state_.downloads[slot];
    if (download.active && !download.failed && !download.file->Flush()) WriteFailed(slot);
  }
}

void DownloadSlots::WriteFailed(int slot) {
  DownloadSlot& download = state_.downloads[slot];
  download.failed = true;
  window_.LogAppend(DownloadWriteFailedLine(slot + 1, download.path, download.file->FailureReason()));
}

void DownloadSlots::CloseDownload(std::string_view payload) {
  if (payload.size() != 1 || payload[0] < '1' || payload[0] > '3') return;
  Close(payload[0] - '1', true);
}

void DownloadSlots::Close(int slot, bool intact) {
  DownloadSlot& download = state_.downloads[slot];
  if (!download.active) return;  // nothing of this number is being received
  const bool closed = download.file && download.file->Close();
  toolkit_.SetBarVisible(kDownloadBar[slot], false);
  download.active = false;
  window_.LogAppend(CloseLine(slot, closed, intact));
  download.file.reset();
}

// "başarıyla kaydedildi" only when the file holds exactly what was announced, every packet whole,
// and the whole-file check (where the mode has one) matches.
std::string DownloadSlots::CloseLine(int slot, bool closed, bool intact) const {
  const DownloadSlot& download = state_.downloads[slot];
  if (download.failed) return DownloadNotSavedLine(slot + 1, download.path, {});
  if (!closed) return DownloadNotSavedLine(slot + 1, download.path, download.file->FailureReason());
  if (download.damagedPackets != 0 || !MatchesAnnouncedSize(download.received, download.size)) {
    return DownloadDamagedLine(slot + 1, download.path, download.size, download.received, download.damagedPackets);
  }
  return intact ? DownloadSavedLine(slot + 1, download.path) : DownloadCheckFailedLine(slot + 1, download.path);
}

void DownloadSlots::CloseAll() {
  flush_->Stop();
  for (DownloadSlot& download : state_.downloads) {
    if (download.file) download.file->Close();
    download.file.reset();
    download.active = false;
  }
}
