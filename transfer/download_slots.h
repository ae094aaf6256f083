#pragma once

#include <cstdint>
#include <string>
#include <string_view>

class FileAccess;
class Toolkit;
class WindowOps;
struct DownloadSlot;
struct ExchangeState;

// The receiving side: an announced file takes the first free download slot, its data packets are
// written in arrival order, and its close notice closes it. Nothing here writes to the link.
class DownloadSlots {
 public:
  DownloadSlots(ExchangeState& state, WindowOps& window, Toolkit& toolkit, FileAccess& files);

  // `name` is the announced name, wire text.
  void AcceptDownload(const std::string& name);
  void WriteDownloadData(int slot, std::string_view payload);
  void CloseDownload(std::string_view payload);

  // Closes every file still receiving with the bytes it holds, as the program ends.
  void CloseAll();

 private:
  // The file's local name, made different from every name a transfer is using now.
  std::string FreeName(const std::string& name) const;
  bool NameInUse(const std::string& name) const;
  // Creates the slot's file under its path.
  void Create(int slot);
  void Write(int slot, std::uint8_t byte);

  ExchangeState& state_;
  WindowOps& window_;
  Toolkit& toolkit_;
  FileAccess& files_;
};
