#pragma once

#include <string>
#include <vector>

#include "exchange/exchange_hooks.h"
#include "exchange/packet.h"

// Hooks that record what the exchange hands them, as "Name(argument)" lines, and whose send rows
// hold when a test says so.
struct RecordingHooks final : ChatHooks, TransferHooks {
  bool TypingDue() const override { return typing; }
  void TypingSent() override { typing = false; }
  void LogTypingNotice() override { calls.push_back("LogTypingNotice()"); }
  void AcceptPeerNick(const std::string& nick) override { calls.push_back("AcceptPeerNick(" + nick + ")"); }
  void LogPeerMessage(const std::string& m) override { calls.push_back("LogPeerMessage(" + m + ")"); }
  void AcceptDownload(const std::string& name, std::uint64_t /*size*/) override {
    calls.push_back("AcceptDownload(" + name + ")");
  }
  // The bytes as hex again, and "!" after a damaged packet's.
  void WriteDownloadData(int slot, std::string_view bytes, bool wellFormed) override {
    std::string hex;
    for (const char byte : bytes) hex += ByteToHex(static_cast<std::uint8_t>(byte));
    calls.push_back("WriteDownloadData(" + std::to_string(slot) + "," + hex + (wellFormed ? ")" : "!)"));
  }
  void CloseDownload(int slot) override { calls.push_back("CloseDownload(" + std::to_string(slot) + ")"); }

  bool BrowseDue() const override { return browse; }
  void ServeBrowseRequest() override {
    calls.push_back("ServeBrowseRequest()");
    browse = false;
  }
  void LogNameSent(int /*slot*/) override { calls.push_back("LogNameSent()"); }
  bool UploadsActive() const override { return !pumpTurns.empty(); }
  UploadBytes PumpUploads(int /*turn*/) override {
    UploadBytes turn = pumpTurns.front();
    pumpTurns.erase(pumpTurns.begin());
    return turn;
  }

  bool typing = false;  // the typing notice's row holds
  bool browse = false;  // the browse row holds
  std::vector<std::string> calls;
  std::vector<UploadBytes> pumpTurns;  // what the next pump turns read
};
