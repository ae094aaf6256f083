#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>

#include "exchange/text_stream.h"
#include "exchange/transfer_slots.h"

// All protocol and transfer state of one end, created with the window and never reset.
struct ExchangeState {
  // Token exchange.
  bool exchangeStarted = false;
  std::int32_t announcedSize = 0;  // from the most recent size header
  std::string rxPending;  // bytes read that do not make a whole packet yet
  std::string rxPacket;   // the packet being handled
  std::string rxType;  // at most one character
  std::string rxPayload;
  std::size_t rxLen = 0;
  std::string txPacket;  // built by a chunk or the upload pump in the current turn

  // Text streams and their receive buffers.
  TextStream nickStream;
  TextStream msgStream;
  TextStream nameStream;
  std::string nickIn;
  std::string msgIn;
  std::string nameIn;

  // Chat.
  std::string ownNick;   // UTF-8, as typed: used in the echo of own messages
  std::string ownMessage;  // UTF-8, as typed: the text msgStream last started with
  std::string peerNick;  // UTF-8, converted from the wire as received
  bool typingPending = false;

  // Uploads.
  bool browseRequested = false;
  // Files dropped on the window and not yet served, oldest first (UTF-8 local paths). Each waits for
  // a browse turn of its own, as if it had been chosen in the dialog on that turn.
  std::deque<std::string> droppedPaths;
  // Files chosen or dropped while the three upload slots were busy, and the files of folders being
  // sent, oldest first: each starts as a slot frees up.
  std::deque<QueuedUpload> queuedUploads;
  std::array<UploadSlot, kSlotCount> uploads;
  bool headerPending = false;
  std::string headerText;
  int announcedUpload = 0;  // 0..2: the upload slot whose size header and name go out
  int uploadTurn = 0;  // 0..2: the slot the next pump turn serves
  bool closePending = false;
  std::string closeText;

  // Downloads.
  std::array<DownloadSlot, kSlotCount> downloads;
};

// True while a file is being sent or received.
inline bool FilesMove(const ExchangeState& state) {
  for (int slot = 0; slot < kSlotCount; ++slot) {
    if (state.uploads[slot].active || state.downloads[slot].active) return true;
  }
  return false;
}
