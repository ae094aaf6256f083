#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ports/file_access.h"
#include "ports/file_transfer.h"
#include "transfer/canceller.h"
#include "transfer/download_names.h"
#include "transfer/download_wire.h"

class Timer;
class Timers;
class Toolkit;
class WindowOps;
struct DownloadSlot;
struct TransferSlots;

// The receiving side: an announced file takes the first free download slot, its data packets are
// written in arrival order, and its close notice closes it. Nothing here writes to the link.
class DownloadSlots final : private DownloadWire {
 public:
  // Bytes received reach the system (not the disk) at the latest this long after they arrived, so
  // a program that is killed keeps what it had answered.
  static constexpr std::chrono::milliseconds kFlushAfter{250};

  DownloadSlots(TransferSlots& transfer, WindowOps& window, Toolkit& toolkit, FileAccess& files, Timers& timers);
  ~DownloadSlots();

  // What the legacy exchange hands over: the announced name as wire text, taking the first free slot,
  // with the size of the last size header.
  void AcceptDownload(const std::string& name, std::uint64_t size);
  void WriteDownloadData(int slot, std::string_view bytes, bool wellFormed);

  // From now on the fate of each file is told on `wire`.
  void UseWire(DownloadWire& wire) { wire_ = &wire; }

  // Slot 0..2 receives the file announced as `name` (UTF-8) of `size` bytes, stored under the name's
  // last component or, with Folders::Kept, under its path below the working folder when it is a
  // relative one (StoredPath). A file still open in the slot ends first, as not received whole.
  void Open(int slot, const FileAnnouncement& file, Folders folders);
  // Slot 0..2 is complete. `checked`: how the fast mode's close compares with what arrived; the
  // legacy close notice carries no check.
  void Close(int slot, const std::optional<DownloadEnd>& checked);

  // `by` cancels the file of slot 0..2: its part is settled as `part` asks, its line logged and its
  // bar hidden, and what comes for it is dropped until the sender's close frees the slot. False when
  // no file is being received there, or it was cancelled already.
  bool Cancel(int slot, PartChoice part, Canceller by);

  // The peer has gone: every file still receiving gets its closing line and loses its bar.
  void PeerGone();
  // Closes every file still receiving with the bytes it holds, as the program ends.
  void CloseAll();

 private:
  // Creates the slot's file under the announced name, or a numbered variant of it when a transfer
  // holds that name. A variant never replaces a file on disk.
  void Create(int slot, const std::string& name);
  Result<std::unique_ptr<WritableFile>> CreateVariant(const std::string& name, std::string& chosen);
  bool NameInUse(const std::string& name) const;
  void Write(int slot, std::string_view bytes);
  void FlushAll();
  void WriteFailed(int slot, const Failure& failure);
  // The file cannot be stored: what arrives for it from now on is dropped.
  void Refuse(int slot, const std::string& line, std::string_view reason);
  // Whether the sender's close matches the count and CRC-32 of what arrived in `slot`.
  bool Intact(int slot, const DownloadEnd& end) const;
  // True when the file holds exactly what was announced, every packet whole, and the whole-file check
  // (where the mode has one) matches.
  bool Whole(int slot, const std::optional<DownloadEnd>& checked) const;
  bool MatchesSize(int slot, bool exact) const;
  void TellClosed(int slot, const Result<void>& closed, const std::optional<DownloadEnd>& checked);
  std::string CloseLine(int slot, const Result<void>& closed, const std::optional<DownloadEnd>& checked) const;
  // The one place that decides what becomes of a cancelled file's part on disk: closed and kept as it
  // is, or removed. Only a file this slot created is ever removed. The words of the cancel's line.
  std::string SettlePart(int slot, PartChoice part);
  // The legacy exchange's: it has no way to tell the sender.
  void Outcome(int /*slot*/, FileOutcome /*outcome*/, std::string_view /*reason*/) override {}

  TransferSlots& slots_;
  WindowOps& window_;
  Toolkit& toolkit_;
  FileAccess& files_;
  std::unique_ptr<Timer> flush_;
  DownloadWire* wire_ = this;
};
