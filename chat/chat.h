#pragma once

#include <string>

#include "chat/chat_wire.h"
#include "exchange/exchange_hooks.h"

class SerialLink;
class WindowOps;
struct ExchangeState;

// Nicknames, chat messages and the typing notice: the two entry boxes on the sending side, the log
// lines on the receiving side, whichever mode carries them. It never writes a packet itself: in the
// legacy exchange it fills a text stream or raises a flag that the next turns serve (its own wire),
// in the fast mode it queues a message (UseWire).
class Chat final : public ChatHooks, private ChatWire {
 public:
  Chat(ExchangeState& state, SerialLink& link, WindowOps& window);

  // From now on this end's texts go to `wire`.
  void UseWire(ChatWire& wire) { wire_ = &wire; }

  // Key-down in txtRumuz and txtMesaj, before the key changes the box's text.
  void OnNickKeyDown(int keyCode);
  void OnMessageKeyDown(int keyCode);

  // What the legacy exchange hands over: wire text.
  void LogTypingNotice() override;
  void AcceptPeerNick(const std::string& nick) override;
  void LogPeerMessage(const std::string& message) override;
  // The same, as UTF-8 text.
  void ShowPeerNick(const std::string& nick);
  void ShowPeerMessage(const std::string& message) const;

 private:
  // The legacy exchange's wire.
  void SendNick(const std::string& nick) override;
  void SendMessage(const std::string& message) override;
  void SendTyping() override;

  ExchangeState& state_;
  SerialLink& link_;
  WindowOps& window_;
  ChatWire* wire_ = this;
};
