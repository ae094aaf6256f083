#pragma once

#include <string>

#include "transfer/upload_wire.h"

class FileAccess;
class Toolkit;
class WindowOps;
struct ExchangeState;

// Starting an upload: the browse request, the open-file dialog, the first free upload slot and the
// announcement (size header, then the path as a name stream) that the next turns send.
class UploadStart final : private UploadWire {
 public:
  UploadStart(ExchangeState& state, WindowOps& window, Toolkit& toolkit, FileAccess& files);

  // From now on files are announced on `wire`.
  void UseWire(UploadWire& wire) { wire_ = &wire; }

  // A raised request, or a dropped file, waits while an announcement or a close notice is still to go
  // out: each announcement then reaches the peer whole and after the close notice of the slot it
  // reuses, so both ends keep pairing upload slot n with download slot n.
  bool BrowseDue() const;
  // A click is served first, with the dialog; otherwise the oldest dropped file takes the dialog's
  // place. Either way the path then meets the same checks, slot rules and log lines.
  void ServeBrowseRequest();
  // The announcement's last packet has gone out.
  void LogNameSent();

 private:
  // The first free upload slot, 0..2, or -1 when all three are busy.
  int FreeSlot() const;
  std::string NextPath();
  // The legacy exchange's announcement, which the next turns send.
  void Announce(int slot) override;

  ExchangeState& state_;
  WindowOps& window_;
  Toolkit& toolkit_;
  FileAccess& files_;
  UploadWire* wire_ = this;
};
