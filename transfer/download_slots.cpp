#include "transfer/download_slots.h"

#include "link/exchange_state.h"
#include "link/packet.h"
#include "link/wire_text.h"
#include "transfer/download_names.h"
#include "transfer/file_access.h"
#include "transfer/slot_bar.h"
#include "transfer/transfer_texts.h"
#include "ui/toolkit.h"
#include "ui/window_ops.h"

namespace {

// Bytes a data payload carries: two hex digits each, and nothing when its length fits no count.
std::size_t PayloadBytes(std::string_view payload) {
  const std::size_t length = payload.size();
  return length == 2 || length == 4 || length == 6 ? length / 2 : 0;
}

}  // namespace

DownloadSlots::DownloadSlots(ExchangeState& state, WindowOps& window, Toolkit& toolkit, FileAccess& files)
    : state_(state), window_(window), toolkit_(toolkit), files_(files) {}

void DownloadSlots::AcceptDownload(const std::string& name) {
  int slot = 0;
  while (slot < kSlotCount && state_.downloads[slot].active) ++slot;
  if (slot == kSlotCount) return;  // all three busy: the name is dropped
  const std::string local = LastComponent(FromWire(name));
  DownloadSlot& download = state_.downloads[slot];
  download.size = state_.announcedSize;
  download.received = 0;
  if (IsStorableName(local)) {
    download.path = FreeName(local);
    Create(slot);
  } else {
    download.path = ShownName(local);
    download.file.reset();
    download.failed = true;
    window_.LogAppend(DownloadNameRefusedLine(slot + 1, download.path));
  }
  download.active = true;
  ShowBarAtZero(toolkit_, kDownloadBar[slot]);
}

std::string DownloadSlots::FreeName(const std::string& name) const {
  std::string candidate = name;
  // Five transfers at most can hold a name besides this one, so this ends by the seventh number.
  for (int number = 2; NameInUse(candidate); ++number) candidate = NumberedName(name, number);
  return candidate;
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

void DownloadSlots::Create(int slot) {
  DownloadSlot& download = state_.downloads[slot];
  OpenResult<WritableFile> created = files_.CreateForWriting(download.path);
  download.file = std::move(created.file);
  download.failed = !download.file;
  window_.LogAppend(download.failed ? DownloadNotCreatedLine(slot + 1, created.error)
                                    : DownloadAcceptedLine(slot + 1, download.path));
}

void DownloadSlots::WriteDownloadData(int slot, std::string_view payload) {
  const int index = slot - 1;
  DownloadSlot& download = state_.downloads[index];
  if (!download.active) return;  // nothing of this number is being received
  const std::size_t bytes = PayloadBytes(payload);
  for (std::size_t at = 0; at < bytes; ++at) Write(index, HexToByte(payload.substr(2 * at, 2)));
  download.received += static_cast<std::int64_t>(bytes);
  window_.ShowProgress(kDownloadBar[index], download.received, download.size);
}

void DownloadSlots::Write(int slot, std::uint8_t byte) {
  DownloadSlot& download = state_.downloads[slot];
  if (download.failed || download.file->WriteByte(byte)) return;
  download.failed = true;
  window_.LogAppend(DownloadWriteFailedLine(slot + 1, download.path, download.file->FailureReason()));
}

void DownloadSlots::CloseDownload(std::string_view payload) {
  if (payload.size() != 1 || payload[0] < '1' || payload[0] > '3') return;
  const int slot = payload[0] - '1';
  DownloadSlot& download = state_.downloads[slot];
  if (!download.active) return;  // nothing of this number is being received
  const bool closed = download.file && download.file->Close();
  toolkit_.SetBarVisible(kDownloadBar[slot], false);
  download.active = false;
  if (download.failed) {
    window_.LogAppend(DownloadNotSavedLine(slot + 1, download.path, {}));
  } else if (!closed) {
    window_.LogAppend(DownloadNotSavedLine(slot + 1, download.path, download.file->FailureReason()));
  } else {
    window_.LogAppend(DownloadSavedLine(slot + 1, download.path));
  }
  download.file.reset();
}

void DownloadSlots::CloseAll() {
  for (DownloadSlot& download : state_.downloads) {
    if (download.file) download.file->Close();
    download.file.reset();
    download.active = false;
  }
}
