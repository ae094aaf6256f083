#pragma once

#include <string>

#include "chat/chat_wire.h"
#include "exchange/exchange_hooks.h"
#include "exchange/legacy_sends.h"

class WindowOps;

// Nicknames, chat messages and the typing notice: the two entry boxes on the sending side, the log
// lines on the receiving side, whichever mode carries them. It never writes a packet itself: in the
// legacy exchange it fills a text stream or raises a flag that the next turns serve (its own wire),
// in the fast mode it queues a message (UseWire).
class Chat final : public ChatHooks, private ChatWire {
 public:
  Chat(LegacySends& legacy, WindowOps& window);

  // From now on this end's texts go to `wire`.
  void UseWire(ChatWire& wire) { wire_ = &wire; }
  // Texts the legacy turns had not finished go again whole on the wire now in use (the peer drops
  // what it had of them); a typing notice still to go goes as well.
  void SendAnew(const UnsentWork& unsent);
  // The peer is heard again after a lost link, perhaps in a new run: this end's nickname, once taken,
  // goes again, so the peer shows it as at the first start.
  void Reintroduce();

  // Key-down in txtRumuz and txtMesaj, before the key changes the box's text.
  void OnNickKeyDown(int keyCode);
  void OnMessageKeyDown(int keyCode);

  // What the legacy exchange hands over: wire text; and the typing notice's row.
  bool TypingDue() const override { return typingPending_; }
  void TypingSent() override { typingPending_ = false; }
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

  LegacySends& legacy_;
  WindowOps& window_;
  ChatWire* wire_ = this;
  std::string ownNick_;     // UTF-8, as typed: used in the echo of own messages
  std::string ownMessage_;  // UTF-8, as typed: the last message given to the legacy turns
  std::string peerNick_;    // UTF-8, converted from the wire as received
  bool typingPending_ = false;
};
