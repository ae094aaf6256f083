/*
 * Turns keys in the two entry boxes into calls on the wire in use, and the peer's texts into log
 * lines. Until UseWire names another, that wire is this object, whose own Send methods pass
 * converted text to the legacy exchange or raise the typing flag.
 */
#include "chat/chat.h"

#include <utility>

#include "chat/chat_texts.h"
#include "exchange/wire_text.h"
#include "ports/form_handlers.h"
#include "ports/window_ops.h"

Chat::Chat(LegacySends& legacy, WindowOps& window) : legacy_(legacy), window_(window) {}

void Chat::OnNickKeyDown(int keyCode) {
  if (keyCode != kKeyEnter) return;
  std::string nick = window_.NickBoxText();
  if (nick.empty()) return;
  ownNick_ = std::move(nick);
  wire_->SendNick(ownNick_);
  window_.ClearNickBox();
  window_.NicknameTaken(ownNick_);
  legacy_.PutTokenIfSilent();
  window_.ShowChatScreen();
}

void Chat::OnMessageKeyDown(int keyCode) {
  const std::string message = window_.MessageBoxText();
  // The box still holds its text from before this key, so an empty box means a message is about to
  // begin.
  if (message.empty() && keyCode != kKeyBackspace) wire_->SendTyping();
  if (keyCode != kKeyEnter || message.empty()) return;
  wire_->SendMessage(message);
  window_.ClearMessageBox();
  // The echo shows the message as typed, even where the wire had to put "?" for a character.
  window_.LogAppend(OwnMessageLine(ownNick_, message));
}

void Chat::LogTypingNotice() {
  window_.LogAppend(TypingNoticeLine(peerNick_));
}

void Chat::ShowPeerNick(const std::string& nick) {
  peerNick_ = nick;
  window_.LogAppend(PeerJoinedLine(peerNick_));
}

void Chat::ShowPeerMessage(const std::string& message) const {
  window_.LogAppend(PeerMessageLine(peerNick_, message));
  window_.TellNews({.kind = WindowNews::Kind::PeerMessage, .title = peerNick_, .text = message});
}

void Chat::AcceptPeerNick(const std::string& nick) { ShowPeerNick(FromWire(nick)); }

void Chat::LogPeerMessage(const std::string& message) { ShowPeerMessage(FromWire(message)); }

void Chat::SendAnew(const UnsentWork& unsent) {
  if (unsent.nick) wire_->SendNick(ownNick_);
  // The flag is cleared before sending, because this object's own SendTyping raises it again;
  // clearing afterwards would lose the notice.
  if (std::exchange(typingPending_, false)) wire_->SendTyping();
  if (unsent.message) wire_->SendMessage(ownMessage_);
}

void Chat::Reintroduce() {
  if (!ownNick_.empty()) wire_->SendNick(ownNick_);
}

void Chat::SendNick(const std::string& nick) { legacy_.SendNick(ToWire(nick)); }

void Chat::SendMessage(const std::string& message) {
  // Kept unconverted so that SendAnew can give another wire the text as typed.
  ownMessage_ = message;
  legacy_.SendMessage(ToWire(message));
}

void Chat::SendTyping() { typingPending_ = true; }
