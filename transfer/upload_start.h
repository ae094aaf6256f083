#pragma once

#include <string>

#include "transfer/transfer_slots.h"
#include "transfer/upload_wire.h"

class FileAccess;
class LegacySends;
class Toolkit;
class WindowOps;

// Starting an upload: the browse request, the open-file dialog, the first free upload slot and the
// announcement (size header, then the path as a name stream) that the next turns send. A file that
// finds the three slots busy waits in the queue on this side, and starts as one frees up.
class UploadStart final : private UploadWire {
 public:
  UploadStart(TransferSlots& transfer, LegacySends& legacy, WindowOps& window, Toolkit& toolkit, FileAccess& files);

  // From now on files are announced on `wire`, which carries folders.
  void UseWire(UploadWire& wire) { wire_ = &wire; }

  // A raised request, a dropped file, or a queued file with a free slot, waits while an
  // announcement or a close notice is still to go out: each announcement then reaches the peer
  // whole and after the close notice of the slot it reuses, so both ends keep pairing upload slot n
  // with download slot n.
  bool BrowseDue() const;
  // A click is served first, with the dialog; then the oldest queued file when a slot is free;
  // otherwise the oldest dropped file takes the dialog's place. A chosen or dropped path meets the
  // same checks, slot rules and log lines.
  void ServeBrowseRequest();
  // The fast mode, whose announcements go at once: starts queued files while a slot is free, with
  // no dialog and no message box.
  void StartQueued();
  // The receiver keeps `kept` of the file in `slot`: its first bytes are read and checked against it,
  // and the offset the data go on from is returned, each case with its line.
  std::uint64_t Resume(int slot, const KeptPart& kept);
  // The announcement's last packet has gone out.
  void LogNameSent(int slot);

 private:
  // The first free upload slot, 0..2, or -1 when all three are busy.
  int FreeSlot() const;
  bool QueuedDue() const;
  void StartOldestQueued();
  std::string NextPath();
  void ServeChosen(const std::string& path);
  // The folder's files go to the queue, each to be sent with its path below the folder's parent.
  void QueueFolder(const std::string& folder);
  // In the first free slot, or to the queue when none is.
  void Start(QueuedUpload upload);
  // The legacy exchange's announcement, which the next turns send.
  void Announce(int slot) override;
  // Reads the first `length` bytes of the slot's file into its count of bytes sent.
  void ReadPrefix(int slot, std::uint64_t length);
  // The slot's file from its first byte again.
  void Rewind(int slot);

  TransferSlots& slots_;
  LegacySends& legacy_;
  WindowOps& window_;
  Toolkit& toolkit_;
  FileAccess& files_;
  UploadWire* wire_ = this;
};
