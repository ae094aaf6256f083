#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// What the token exchange hands to the chat, and the typing notice's row of the send list, which
// the chat raises. The defaults consume a packet and do nothing, and keep the row from holding.
class ChatHooks {
 public:
  virtual bool TypingDue() const { return false; }
  virtual void TypingSent() {}
  virtual void LogTypingNotice() {}
  virtual void AcceptPeerNick(const std::string& /*nick*/) {}
  virtual void LogPeerMessage(const std::string& /*message*/) {}

 protected:
  ~ChatHooks() = default;
};

// What one upload turn read from the file of upload slot 0..2, and the slot the next turn serves.
// The transfer deals in file bytes only; how they cross the line is the exchange's business.
struct UploadBytes {
  int slot = 0;
  std::string bytes;
  int nextTurn = 0;
};

// What the token exchange hands to the file transfer: the browse row and the upload row of the send
// list, the log line after the name of upload slot 0..2's file has gone out, and the three download
// operations. The defaults keep both rows from ever holding and consume the packets.
class TransferHooks {
 public:
  virtual bool BrowseDue() const { return false; }
  virtual void ServeBrowseRequest() {}
  virtual void LogNameSent(int /*slot*/) {}
  virtual bool UploadsActive() const { return false; }
  // The bytes of one upload turn, of upload slot `turn` or the next busy one; none when the slot's
  // file has just ended.
  virtual UploadBytes PumpUploads(int /*turn*/) { return {}; }

  // A file announced by its name (wire text) and the size of the last size header.
  virtual void AcceptDownload(const std::string& /*name*/, std::uint64_t /*size*/) {}
  // Slot 0..2 received `bytes`; `wellFormed` is false for a packet the line damaged.
  virtual void WriteDownloadData(int /*slot*/, std::string_view /*bytes*/, bool /*wellFormed*/) {}
  // The close notice of slot 0..2.
  virtual void CloseDownload(int /*slot*/) {}

 protected:
  ~TransferHooks() = default;
};
