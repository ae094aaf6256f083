#include "chat/chat.h"

#include "chat/chat_texts.h"
#include "exchange/exchange.h"
#include "exchange/exchange_state.h"
#include "exchange/text_stream.h"
#include "exchange/wire_text.h"
#include "ports/form_handlers.h"
#include "ports/window_ops.h"

Chat::Chat(ExchangeState& state, SerialLink& link, WindowOps& window)
    : state_(state), link_(link), window_(window) {}

void Chat::OnNickKeyDown(int keyCode) {
  if (keyCode != kKeyEnter) return;
  std::string nick = window_.NickBoxText();
  if (nick.empty()) return;
  state_.ownNick = std::move(nick);
  wire_->SendNick(state_.ownNick);
  window_.ClearNickBox();
  window_.NicknameTaken(state_.ownNick);
  // Nothing has arrived yet, so no token may be circulating: put one on the line.
  if (!state_.exchangeStarted) {
    WriteIdle(link_);
    state_.exchangeStarted = true;
  }
  window_.ShowChatScreen();
}

void Chat::OnMessageKeyDown(int keyCode) {
  const std::string message = window_.MessageBoxText();
  if (message.empty() && keyCode != kKeyBackspace) wire_->SendTyping();
  if (keyCode != kKeyEnter || message.empty()) return;
  wire_->SendMessage(message);
  window_.ClearMessageBox();
  // The echo shows the message as typed, even where the wire had to put "?" for a character.
  window_.LogAppend(OwnMessageLine(state_.ownNick, message));
}

void Chat::LogTypingNotice() {
  window_.LogAppend(TypingNoticeLine(state_.peerNick));
}

void Chat::ShowPeerNick(const std::string& nick) {
  state_.peerNick = nick;
  window_.LogAppend(PeerJoinedLine(state_.peerNick));
}

void Chat::ShowPeerMessage(const std::string& message) const {
  window_.LogAppend(PeerMessageLine(state_.peerNick, message));
  window_.TellNews({.kind = WindowNews::Kind::PeerMessage, .title = state_.peerNick, .text = message});
}

void Chat::AcceptPeerNick(const std::string& nick) { ShowPeerNick(FromWire(nick)); }

void Chat::LogPeerMessage(const std::string& message) { ShowPeerMessage(FromWire(message)); }

void Chat::SendNick(const std::string& nick) { StartStream(state_.nickStream, ToWire(nick)); }

void Chat::SendMessage(const std::string& message) {
  state_.ownMessage = message;
  StartStream(state_.msgStream, ToWire(message));
}

void Chat::SendTyping() { state_.typingPending = true; }
