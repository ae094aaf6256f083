#include "transfer/upload_pump.h"

#include <algorithm>

#include "exchange/exchange_state.h"
#include "exchange/packet.h"
#include "ports/toolkit.h"
#include "ports/window_ops.h"
#include "transfer/file_check.h"
#include "transfer/progress_bar.h"
#include "transfer/transfer_texts.h"

namespace {

// The file's bytes that went out: the read that met the end carried none.
std::int64_t Delivered(const UploadSlot& upload) { return static_cast<std::int64_t>(upload.delivered.length); }

}  // namespace

UploadPump::UploadPump(ExchangeState& state, WindowOps& window, Toolkit& toolkit)
    : state_(state), window_(window), toolkit_(toolkit) {}

bool UploadPump::AnyActive() const {
  for (const UploadSlot& upload : state_.uploads) {
    if (upload.active) return true;
  }
  return false;
}

UploadBytes UploadPump::PumpUploads() {
  // The turn may still name the slot of a file that ended while no other was busy; a closed slot
  // is never read, the next busy one is served instead.
  int slot = state_.uploadTurn;
  if (!state_.uploads[slot].active) slot = NextTurn(slot);
  UploadBytes turn{slot, std::string(static_cast<std::size_t>(BytesThisTurn(state_.uploads[slot])), '\0')};
  bool ended = false;
  turn.bytes.resize(ReadChunk(slot, turn.bytes, ended));
  if (ended) Complete(slot);
  const UploadSlot& upload = state_.uploads[slot];
  ShowProgress(toolkit_, kUploadBar[slot], upload.sent, upload.size);
  state_.uploadTurn = NextTurn(slot);
  return turn;
}

int UploadPump::NextTurn(int slot) const {
  for (int step = 1; step < kSlotCount; ++step) {
    const int next = (slot + step) % kSlotCount;
    if (state_.uploads[next].active) return next;
  }
  return slot;
}

// A file of 2^28 bytes or more is announced modulo 2^28, and the receiver takes the packet that
// reaches that size as the last of the file: so the packet that reaches it carries no byte beyond.
std::int64_t UploadPump::BytesThisTurn(const UploadSlot& upload) {
  constexpr auto kMax = static_cast<std::int64_t>(kMaxDataBytes);
  const auto announced = static_cast<std::int64_t>(static_cast<std::uint64_t>(upload.size) % kSizeHeaderModulus);
  const std::int64_t untilAnnounced = announced - upload.sent;
  const bool wrapped = upload.size != announced;
  return wrapped && untilAnnounced > 0 && untilAnnounced < kMax ? untilAnnounced : kMax;
}

std::size_t UploadPump::ReadInto(int slot, std::span<char> into, bool& ended) {
  const std::size_t read = ReadChunk(slot, into, ended);
  const UploadSlot& upload = state_.uploads[slot];
  ShowProgress(toolkit_, kUploadBar[slot], upload.sent, upload.size);
  return read;
}

// The file is sent at its length when it was opened, as announced. A read that reaches that length
// asks for one byte more: one there means the file grew meanwhile, and it is not sent.
std::size_t UploadPump::ReadChunk(int slot, std::span<char> into, bool& ended) {
  UploadSlot& upload = state_.uploads[slot];
  ended = upload.ended;
  if (ended) return 0;
  const auto untilLength = static_cast<std::size_t>(upload.size - upload.sent);
  const std::size_t sendable = std::min(into.size(), untilLength);
  const bool reachesLength = into.size() > untilLength;
  const std::size_t read = upload.file->Read(into.first(sendable + (reachesLength ? 1 : 0)));
  const std::size_t sent = std::min(read, sendable);
  ended = read < sendable || reachesLength;
  if (reachesLength) upload.grew = read > sendable;
  // Each read that met the end counts in `sent` as one more.
  upload.sent += static_cast<std::int64_t>(sent + (ended ? 1 : 0));
  upload.ended = ended;
  AddToCheck(upload.delivered, std::string_view(into.data(), sent));
  return sent;
}

void UploadPump::Complete(int slot) {
  state_.closePending = true;
  state_.closeText = {PacketKind::CloseNotice, static_cast<char>('1' + slot)};
  Finish(slot);
}

void UploadPump::Finish(int slot, const std::optional<PeerOutcome>& peer) {
  UploadSlot& upload = state_.uploads[slot];
  const std::string line = CompletionLine(slot, peer);
  window_.LogAppend(line);
  upload.file.reset();
  upload.active = false;
  toolkit_.SetBarVisible(kUploadBar[slot], false);
  window_.TellNews({.kind = WindowNews::Kind::FileSent, .title = kUploadEndedTitle, .text = std::string(WithoutTags(line))});
}

// The peer has gone: no file still being sent reaches it whole.
void UploadPump::PeerGone() {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    const UploadSlot& upload = state_.uploads[slot];
    if (!upload.active) continue;
    window_.LogAppend(UploadPeerGoneLine(slot + 1, upload.path, Delivered(upload), upload.size));
    toolkit_.SetBarVisible(kUploadBar[slot], false);
  }
}

// "başarıyla yollandı" only when exactly the announced bytes went out and, where the peer tells, it
// stored them whole.
std::string UploadPump::CompletionLine(int slot, const std::optional<PeerOutcome>& peer) const {
  const UploadSlot& upload = state_.uploads[slot];
  const bool told = peer.has_value();
  if (told && peer->outcome == FileOutcome::NotStored) {
    return UploadNotStoredLine(slot + 1, upload.path, peer->reason, peer->stopped);
  }
  const std::int64_t delivered = Delivered(upload);
  if (upload.file->ReadFailed()) return UploadCutShortLine(slot + 1, upload.path);
  if (delivered < upload.size) return UploadShrankLine(slot + 1, upload.path, delivered, upload.size);
  if (told && peer->outcome == FileOutcome::NotWhole) return UploadNotWholeLine(slot + 1, upload.path);
  if (upload.grew) return UploadGrewLine(slot + 1, upload.path, upload.size);
  return UploadSentLine(slot + 1, upload.path);
}
