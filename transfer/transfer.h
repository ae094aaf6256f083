#pragma once

#include <string>
#include <vector>

#include "exchange/exchange_hooks.h"
#include "transfer/download_slots.h"
#include "transfer/upload_pump.h"
#include "transfer/upload_start.h"

class FileAccess;
class Timers;
class Toolkit;
class WindowOps;
struct ExchangeState;

// The file transfer as the token exchange sees it: three upload slots fed by the Browse button and
// three download slots fed by the peer's announcements.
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

  // As the program ends: every received file keeps exactly the bytes that arrived, on disk, and
  // every file being sent is closed.
  void CloseFiles();

 private:
  ExchangeState& state_;
  UploadStart start_;
  UploadPump pump_;
  DownloadSlots downloads_;
};
