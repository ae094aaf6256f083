#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "ports/file_access.h"
#include "transfer/download_names.h"

class Timer;
class Timers;
class Toolkit;
class WindowOps;
struct DownloadSlot;
struct ExchangeState;

// The receiving side: an announced file takes the first free download slot, its data packets are
// written in arrival order, and its close notice closes it. Nothing here writes to the link.
class DownloadSlots {
 public:
  // Bytes received reach the system (not the disk) at the latest this long after they arrived, so
  // a program that is killed keeps what it had answered.
  static constexpr std::chrono::milliseconds kFlushAfter{250};

  DownloadSlots(ExchangeState& state, WindowOps& window, Toolkit& toolkit, FileAccess& files, Timers& timers);
  ~DownloadSlots();

  // What the legacy exchange hands over: the announced name as wire text, taking the first free slot
  // and the size of the last size header; the close notice's payload.
  void AcceptDownload(const std::string& name);
  void WriteDownloadData(int slot, std::string_view bytes, bool wellFormed);
  void CloseDownload(std::string_view payload);

  // Slot 0..2 receives the file announced as `name` (UTF-8) of `size` bytes, stored under the name's
  // last component or, with Folders::Kept, under its path below the working folder when it is a
  // relative one (StoredPath). A file still open in the slot ends first, as not received whole.
  void Open(int slot, std::int64_t size, const std::string& name, Folders folders);
  // Slot 0..2 is complete; `intact` says whether what arrived is what was sent.
  void Close(int slot, bool intact);

  // Closes every file still receiving with the bytes it holds, as the program ends.
  void CloseAll();

 private:
  // Creates the slot's file under the announced name, or a numbered variant of it when a transfer
  // holds that name. A variant never replaces a file on disk.
  void Create(int slot, const std::string& name);
  OpenResult<WritableFile> CreateVariant(const std::string& name, std::string& chosen);
  bool NameInUse(const std::string& name) const;
  void Write(int slot, std::uint8_t byte);
  void FlushAll();
  void WriteFailed(int slot);
  std::string CloseLine(int slot, bool closed, bool intact) const;

  ExchangeState& state_;
  WindowOps& window_;
  Toolkit& toolkit_;
  FileAccess& files_;
  std::unique_ptr<Timer> flush_;
};
