#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "exchange/exchange_hooks.h"
#include "ports/file_transfer.h"
#include "transfer/canceller.h"

class LegacySends;
class Toolkit;
class WindowOps;
struct TransferSlots;
struct UploadSlot;

// What the peer said became of a file this end sent: the fast mode's, with a peer that tells.
struct PeerOutcome {
  FileOutcome outcome = FileOutcome::Stored;
  std::string reason;    // the peer's words, fit to show
  bool stopped = false;  // the file was still being sent, and was stopped there
};

// The upload pump: on each of its turns one busy upload slot sends up to three bytes of its file in
// one data packet, and the turn passes to the next busy slot, so up to three files leave side by
// side. At the end of a file the slot is freed and its close notice queued.
class UploadPump {
 public:
  UploadPump(TransferSlots& transfer, LegacySends& legacy, WindowOps& window, Toolkit& toolkit);

  bool AnyActive() const;
  // Reads the turn's bytes, up to three, from the file of slot `turn`, or of the next busy slot.
  UploadBytes PumpUploads(int turn);
  // The fast mode's read: up to `into.size()` bytes of the slot's file into `into`, how many;
  // `ended` is set once a read met the end, after which the slot is not read again.
  std::size_t ReadInto(int slot, std::span<char> into, bool& ended);
  // The slot's file has gone: its line, its bar, and the slot free again. `peer`: what the peer said
  // became of it, where it tells.
  void Finish(int slot, const std::optional<PeerOutcome>& peer = std::nullopt);
  // The peer has gone: every file still being sent gets its closing line and loses its bar.
  void PeerGone();
  // The slot's file was cancelled by `by` and has stopped: its line, its bar, and the slot free.
  void Cancelled(int slot, Canceller by);

 private:
  // The first busy slot in the cyclic order after `slot`; `slot` itself when no other is busy.
  int NextTurn(int slot) const;
  // Reads up to `into.size()` bytes of the slot's file into `into`, how many; `ended` is set when the
  // read met the end.
  std::size_t ReadChunk(int slot, std::span<char> into, bool& ended);
  static std::int64_t BytesThisTurn(const UploadSlot& upload);
  void Complete(int slot);
  // The first busy slot whose user cancelled it, or -1.
  int CancelledSlot() const;
  // The legacy exchange ends a cancelled file as it ends one whose bytes have all gone: the close
  // notice follows on a later turn, and this turn carries no bytes.
  UploadBytes EndCancelled(int slot);
  // The slot's file has gone with `line`.
  void Release(int slot, const std::string& line);
  std::string CompletionLine(int slot, const std::optional<PeerOutcome>& peer) const;

  TransferSlots& slots_;
  LegacySends& legacy_;
  WindowOps& window_;
  Toolkit& toolkit_;
};
