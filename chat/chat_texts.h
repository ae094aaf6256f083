#pragma once

#include <string>

// Every line the chat writes in the window's log, in one place.

// A message of this end, as typed.
std::string OwnMessageLine(const std::string& ownNick, const std::string& message);
// A message of the peer.
std::string PeerMessageLine(const std::string& peerNick, const std::string& message);
// The peer has started to type.
std::string TypingNoticeLine(const std::string& peerNick);
// The peer has chosen its nickname.
std::string PeerJoinedLine(const std::string& peerNick);
