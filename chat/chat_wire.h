#pragma once

#include <string>

// Where the chat's own texts go: the legacy exchange's streams and flags, or the fast mode. Texts
// are UTF-8 as typed; the wire decides how they travel.
class ChatWire {
 public:
  virtual void SendNick(const std::string& nick) = 0;
  virtual void SendMessage(const std::string& message) = 0;
  virtual void SendTyping() = 0;

 protected:
  ~ChatWire() = default;
};
