#pragma once

#include <cstdint>
#include <string>

#include "exchange/text_stream.h"

// The token exchange's own state, created with it and reset only when the run starts over: the
// packets being read, the text streams of the wire and the announcement and close notice that upload
// slots left to it.
struct ExchangeState {
  bool exchangeStarted = false;
  std::int32_t announcedSize = 0;  // from the most recent size header
  std::string rxPending;  // bytes read that do not make a whole packet yet
  std::string rxPacket;   // the packet being handled
  std::string rxType;  // at most one character
  std::string rxPayload;
  std::size_t rxLen = 0;
  std::string txPacket;  // built by a chunk or an upload turn in the current turn

  // Text streams and their receive buffers.
  TextStream nickStream;
  TextStream msgStream;
  TextStream nameStream;
  std::string nickIn;
  std::string msgIn;
  std::string nameIn;

  // What the uploads left to the turns.
  bool headerPending = false;
  std::string headerText;
  int announcedUpload = 0;  // 0..2: the upload slot whose size header and name go out
  int uploadTurn = 0;  // 0..2: the slot the next upload turn serves
  bool closePending = false;
  int closedUpload = 0;  // 0..2: the upload slot whose close notice goes out
};
