#pragma once

#include <cstdint>
#include <optional>
#include <string>

// What the chat and the transfer give the token exchange to send: it keeps each until a turn of its
// own sends it. Texts are wire text; slots are 0..2.
class LegacySends {
 public:
  virtual void SendNick(std::string wireNick) = 0;
  virtual void SendMessage(std::string wireMessage) = 0;
  // The size header, then the name, of the file just opened in upload slot `slot`.
  virtual void AnnounceUpload(int slot, std::uint64_t size, std::string wireName) = 0;
  // The close notice of upload slot `slot`, whose file has ended.
  virtual void CloseUpload(int slot) = 0;
  // True while an announcement or a close notice is still to go out.
  virtual bool AnnouncementDue() const = 0;
  // Nothing has arrived yet, so no token may be circulating: one goes on the line.
  virtual void PutTokenIfSilent() = 0;

 protected:
  ~LegacySends() = default;
};

// What the turns had still to send when the run left the exchange, for the fast mode to send anew.
struct UnsentWork {
  bool nick = false;     // the nickname's stream had not ended
  bool message = false;  // the message's stream had not ended
  std::optional<int> announcedUpload;  // the upload slot whose size header or name had not all gone
  std::optional<int> closedUpload;     // the upload slot whose close notice had not gone
};
