#pragma once

#include <string>

#include "exchange/exchange_hooks.h"

class SerialLink;
class WindowOps;
struct ExchangeState;

// Nicknames, chat messages and the typing notice: the two entry boxes on the sending side, the log
// lines on the receiving side. It never writes a chat packet itself: it fills a text stream or raises
// a flag that the next turns serve.
class Chat final : public ChatHooks {
 public:
  Chat(ExchangeState& state, SerialLink& link, WindowOps& window);

  // Key-down in txtRumuz and txtMesaj, before the key changes the box's text.
  void OnNickKeyDown(int keyCode);
  void OnMessageKeyDown(int keyCode);

  void LogTypingNotice() override;
  void AcceptPeerNick(const std::string& nick) override;
  void LogPeerMessage(const std::string& message) override;

 private:
  ExchangeState& state_;
  SerialLink& link_;
  WindowOps& window_;
};
