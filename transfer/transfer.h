#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <span>
#include <string>
#include <vector>

#include "exchange/exchange_hooks.h"
#include "transfer/download_slots.h"
#include "transfer/upload_pump.h"
#include "transfer/upload_start.h"
#include "transfer/upload_wire.h"

class FileAccess;
class Timers;
class Toolkit;
class WindowOps;
struct ExchangeState;

// The file transfer: three upload slots fed by the Browse button and three download slots fed by the
// peer's announcements. The token exchange reaches it through its hooks; the fast mode through the
// calls below them, which take the same slots, names, log lines and bars.
class Transfer final : public TransferHooks {
 public:
  Transfer(ExchangeState& state, WindowOps& window, Toolkit& toolkit, FileAccess& files, Timers& timers);

  // btnGozat: only raises the request; a later turn serves it.
  void OnBrowseClicked();
  // Files dropped on the window: each is served on a browse turn of its own, in the order given.
  void OnFilesDropped(const std::vector<std::string>& paths);

  bool BrowseDue() const override { return start_.BrowseDue(); }
  void ServeBrowseRequest() override { start_.ServeBrowseRequest(); }
  void LogNameSent() override { start_.LogNameSent(); }
  bool UploadsActive() const override { return pump_.AnyActive(); }
  UploadBytes PumpUploads() override { return pump_.PumpUploads(); }

  void AcceptDownload(const std::string& name) override { downloads_.AcceptDownload(name); }
  void WriteDownloadData(int slot, std::string_view bytes, bool wellFormed) override {
    downloads_.WriteDownloadData(slot, bytes, wellFormed);
  }
  void CloseDownload(std::string_view payload) override { downloads_.CloseDownload(payload); }

  // The fast mode. Slots are 0..2 and names UTF-8.
  void UseWire(UploadWire& wire) { start_.UseWire(wire); }
  // Serves every raised request and dropped file at once, as the legacy exchange does on its turns.
  void ServeBrowseRequests();
  // Queued files take the slots that have freed up.
  void StartQueuedUploads() { start_.StartQueued(); }
  std::size_t ReadUpload(int slot, std::span<char> into, bool& ended) { return pump_.ReadInto(slot, into, ended); }
  void FinishUpload(int slot) { pump_.Finish(slot); }
  // A size beyond what any file can have (a hostile announcement) counts as the largest there is:
  // the file then ends short of it and is logged as such.
  // A relative name keeps its folders below the working folder.
  void OpenDownload(int slot, std::uint64_t size, const std::string& name) {
    constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    downloads_.Open(slot, static_cast<std::int64_t>(std::min(size, kLargest)), name, Folders::Kept);
  }
  void CloseDownload(int slot, bool intact) { downloads_.Close(slot, intact); }

  // As the program ends: every received file keeps exactly the bytes that arrived, on disk, and
  // every file being sent is closed.
  void CloseFiles();

 private:
  ExchangeState& state_;
  UploadStart start_;
  UploadPump pump_;
  DownloadSlots downloads_;
};
