#pragma once

#include <string>
#include <string_view>

// What the token exchange hands to the chat. The defaults consume a packet and do nothing.
class ChatHooks {
 public:
  virtual void LogTypingNotice() {}
  virtual void AcceptPeerNick(const std::string& /*nick*/) {}
  virtual void LogPeerMessage(const std::string& /*message*/) {}

 protected:
  ~ChatHooks() = default;
};

// What the token exchange hands to the file transfer: the browse row and the upload row of the send
// list, the log line after a file name has gone out, and the three download operations. The defaults
// keep both rows from ever holding and consume the packets.
class TransferHooks {
 public:
  virtual bool BrowseDue() const { return false; }
  virtual void ServeBrowseRequest() {}
  virtual void LogNameSent() {}
  virtual bool UploadsActive() const { return false; }
  // Leaves the turn's data packet in txPacket, or leaves it empty.
  virtual void PumpUploads() {}

  virtual void AcceptDownload(const std::string& /*name*/) {}
  virtual void WriteDownloadData(int /*slot*/, std::string_view /*payload*/) {}
  virtual void CloseDownload(std::string_view /*payload*/) {}

 protected:
  ~TransferHooks() = default;
};
