#pragma once

#include <cstdint>
#include <string>

#include "exchange/exchange_hooks.h"

class Toolkit;
class WindowOps;
struct ExchangeState;
struct UploadSlot;

// The upload pump: on each of its turns one busy upload slot sends up to three bytes of its file in
// one data packet, and the turn passes to the next busy slot, so up to three files leave side by
// side. At the end of a file the slot is freed and its close notice queued.
class UploadPump {
 public:
  UploadPump(ExchangeState& state, WindowOps& window, Toolkit& toolkit);

  bool AnyActive() const;
  // Reads the turn's bytes, up to three, from the next busy slot's file.
  UploadBytes PumpUploads();

 private:
  // The first busy slot in the cyclic order after `slot`; `slot` itself when no other is busy.
  int NextTurn(int slot) const;
  // Reads up to three bytes of the slot's file into `bytes`; true when a read met the end.
  bool ReadChunk(int slot, std::string& bytes);
  static std::int64_t BytesThisTurn(const UploadSlot& upload);
  void Complete(int slot);
  std::string CompletionLine(int slot) const;

  ExchangeState& state_;
  WindowOps& window_;
  Toolkit& toolkit_;
};
