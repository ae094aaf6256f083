#include "transfer/upload_pump.h"

#include "link/exchange_state.h"
#include "link/packet.h"
#include "transfer/transfer_texts.h"
#include "ui/toolkit.h"
#include "ui/window_ops.h"

namespace {

constexpr char kDataKind[kSlotCount] = {PacketKind::Data1, PacketKind::Data2, PacketKind::Data3};

}  // namespace

UploadPump::UploadPump(ExchangeState& state, WindowOps& window, Toolkit& toolkit)
    : state_(state), window_(window), toolkit_(toolkit) {}

bool UploadPump::AnyActive() const {
  for (const UploadSlot& upload : state_.uploads) {
    if (upload.active) return true;
  }
  return false;
}

void UploadPump::PumpUploads() {
  state_.txPacket.clear();
  // The turn may still name the slot of a file that ended while no other was busy; a closed slot
  // is never read, the next busy one is served instead.
  int slot = state_.uploadTurn;
  if (!state_.uploads[slot].active) slot = NextTurn(slot);
  if (ReadChunk(slot)) Complete(slot);
  const UploadSlot& upload = state_.uploads[slot];
  window_.ShowProgress(kUploadBar[slot], upload.sent, upload.size);
  state_.uploadTurn = NextTurn(slot);
}

int UploadPump::NextTurn(int slot) const {
  for (int step = 1; step < kSlotCount; ++step) {
    const int next = (slot + step) % kSlotCount;
    if (state_.uploads[next].active) return next;
  }
  return slot;
}

bool UploadPump::ReadChunk(int slot) {
  UploadSlot& upload = state_.uploads[slot];
  for (std::size_t read = 0; read < kMaxDataBytes; ++read) {
    const std::optional<std::uint8_t> byte = upload.file->ReadByte();
    ++upload.sent;
    if (!byte) return true;
    if (state_.txPacket.empty()) state_.txPacket += kDataKind[slot];
    state_.txPacket += ByteToHex(*byte);
  }
  return false;
}

void UploadPump::Complete(int slot) {
  UploadSlot& upload = state_.uploads[slot];
  state_.closePending = true;
  state_.closeText = {PacketKind::CloseNotice, static_cast<char>('1' + slot)};
  const bool cutShort = upload.file->ReadFailed();
  upload.file.reset();
  upload.active = false;
  window_.LogAppend(cutShort ? UploadCutShortLine(slot + 1, upload.path)
                             : UploadSentLine(slot + 1, upload.path));
  toolkit_.SetBarVisible(kUploadBar[slot], false);
}
