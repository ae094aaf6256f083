#include "chat/chat_texts.h"

namespace {

// Every line of the program opens with "[" and a peer's chat line with its nickname: one that opens
// with "[" as well is set off by a blank, so that no peer can open a line as the program does.
std::string LineOpening(const std::string& peerNick) { return peerNick.starts_with('[') ? " " + peerNick : peerNick; }

}  // namespace

std::string OwnMessageLine(const std::string& ownNick, const std::string& message) { return ownNick + " : " + message; }

std::string PeerMessageLine(const std::string& peerNick, const std::string& message) {
  return LineOpening(peerNick) + " : " + message;
}

std::string TypingNoticeLine(const std::string& peerNick) {
  return "[DEBUG] Kullanıcı mesaj yazmaya başladı {" + peerNick + "}";
}

std::string PeerJoinedLine(const std::string& peerNick) { return "[DEBUG] Yeni kullanıcı giriş yaptı {" + peerNick + "}"; }
