#include "transfer/upload_pump.h"

#include <algorithm>

#include "exchange/legacy_sends.h"
#include "exchange/packet.h"
#include "ports/toolkit.h"
#include "ports/window_ops.h"
#include "transfer/file_check.h"
#include "transfer/progress_bar.h"
#include "transfer/transfer_slots.h"
#include "transfer/transfer_texts.h"

UploadPump::UploadPump(TransferSlots& transfer, LegacySends& legacy, WindowOps& window, Toolkit& toolkit)
    : slots_(transfer), legacy_(legacy), window_(window), toolkit_(toolkit) {}

bool UploadPump::AnyActive() const {
  for (const UploadSlot& upload : slots_.uploads) {
    if (upload.active) return true;
  }
  return false;
}

UploadBytes UploadPump::PumpUploads(int turn) {
  // The turn may still name the slot of a file that ended while no other was busy; a closed slot
  // is never read, the next busy one is served instead.
  if (const int cancelled = CancelledSlot(); cancelled >= 0) return EndCancelled(cancelled);
  const int slot = slots_.uploads[turn].active ? turn : NextTurn(turn);
  UploadBytes bytes{.slot = slot,
                    .bytes = std::string(static_cast<std::size_t>(BytesThisTurn(slots_.uploads[slot])), '\0'),
                    .nextTurn = 0};
  bool ended = false;
  bytes.bytes.resize(ReadChunk(slot, bytes.bytes, ended));
  if (ended) Complete(slot);
  const UploadSlot& upload = slots_.uploads[slot];
  ShowProgress(toolkit_, kUploadBar[slot], upload.sentBytes(), upload.size);
  bytes.nextTurn = NextTurn(slot);
  return bytes;
}

int UploadPump::NextTurn(int slot) const {
  for (int step = 1; step < kSlotCount; ++step) {
    const int next = (slot + step) % kSlotCount;
    if (slots_.uploads[next].active) return next;
  }
  return slot;
}

// A file of 2^28 bytes or more is announced modulo 2^28, and the receiver takes the packet that
// reaches that size as the last of the file: so the packet that reaches it carries no byte beyond.
std::int64_t UploadPump::BytesThisTurn(const UploadSlot& upload) {
  constexpr auto kMax = static_cast<std::int64_t>(kMaxDataBytes);
  const auto announced = static_cast<std::int64_t>(static_cast<std::uint64_t>(upload.size) % kSizeHeaderModulus);
  const std::int64_t untilAnnounced = announced - upload.sentBytes();
  const bool wrapped = upload.size != announced;
  return wrapped && untilAnnounced > 0 && untilAnnounced < kMax ? untilAnnounced : kMax;
}

std::size_t UploadPump::ReadInto(int slot, std::span<char> into, bool& ended) {
  const std::size_t read = ReadChunk(slot, into, ended);
  const UploadSlot& upload = slots_.uploads[slot];
  ShowProgress(toolkit_, kUploadBar[slot], upload.sentBytes(), upload.size);
  return read;
}

// The file is sent at its length when it was opened, as announced. A read that reaches that length
// asks for one byte more: one there means the file grew meanwhile, and it is not sent.
std::size_t UploadPump::ReadChunk(int slot, std::span<char> into, bool& ended) {
  UploadSlot& upload = slots_.uploads[slot];
  ended = upload.ended;
  if (ended) return 0;
  const auto untilLength = static_cast<std::size_t>(upload.size - upload.sentBytes());
  const std::size_t sendable = std::min(into.size(), untilLength);
  const bool reachesLength = into.size() > untilLength;
  const std::size_t read = upload.file->Read(into.first(sendable + (reachesLength ? 1 : 0)));
  const std::size_t sent = std::min(read, sendable);
  ended = read < sendable || reachesLength;
  if (reachesLength) upload.grew = read > sendable;
  upload.ended = ended;
  AddToCheck(upload.sent, std::string_view(into.data(), sent));
  return sent;
}

void UploadPump::Complete(int slot) {
  legacy_.CloseUpload(slot);
  Finish(slot);
}

void UploadPump::Finish(int slot, const std::optional<PeerOutcome>& peer) { Release(slot, CompletionLine(slot, peer)); }

int UploadPump::CancelledSlot() const {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (slots_.uploads[slot].active && slots_.uploads[slot].cancelled) return slot;
  }
  return -1;
}

UploadBytes UploadPump::EndCancelled(int slot) {
  legacy_.CloseUpload(slot);
  Cancelled(slot, Canceller::Own);
  return {.slot = slot, .bytes = {}, .nextTurn = NextTurn(slot)};
}

void UploadPump::Cancelled(int slot, Canceller by) {
  const UploadSlot& upload = slots_.uploads[slot];
  Release(slot, UploadCancelledLine(slot, upload.path, by, upload.sentBytes(), upload.size));
}

void UploadPump::Release(int slot, const std::string& line) {
  UploadSlot& upload = slots_.uploads[slot];
  window_.LogAppend(line);
  upload.file.reset();
  upload.active = false;
  toolkit_.SetBarVisible(kUploadBar[slot], false);
  window_.TellNews({.kind = WindowNews::Kind::FileSent, .title = kUploadEndedTitle, .text = std::string(WithoutTags(line))});
}

// The peer has gone: no file still being sent reaches it whole.
void UploadPump::PeerGone() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const UploadSlot& upload = slots_.uploads[slot];
    if (!upload.active) continue;
    window_.LogAppend(UploadPeerGoneLine(slot, upload.path, upload.sentBytes(), upload.size));
    toolkit_.SetBarVisible(kUploadBar[slot], false);
  }
}

// "başarıyla yollandı" only when exactly the announced bytes went out and, where the peer tells, it
// stored them whole.
std::string UploadPump::CompletionLine(int slot, const std::optional<PeerOutcome>& peer) const {
  const UploadSlot& upload = slots_.uploads[slot];
  const bool told = peer.has_value();
  if (told && peer->outcome == FileOutcome::NotStored) {
    return UploadNotStoredLine(slot, upload.path, peer->reason, peer->stopped);
  }
  if (upload.file->ReadFailed()) return UploadCutShortLine(slot, upload.path);
  if (upload.sentBytes() < upload.size) return UploadShrankLine(slot, upload.path, upload.sentBytes(), upload.size);
  if (told && peer->outcome == FileOutcome::NotWhole) return UploadNotWholeLine(slot, upload.path);
  if (upload.grew) return UploadGrewLine(slot, upload.path, upload.size);
  return UploadSentLine(slot, upload.path);
}
