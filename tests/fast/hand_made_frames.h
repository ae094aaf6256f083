#pragma once

#include <cstdint>
#include <string>

#include "fast/frame_codec.h"
#include "fast/messages.h"
#include "fast/stream_piece.h"

// Frames made by hand for an end that has heard nothing yet, numbered from the first and carrying
// the transfer stream from its start.
class HandMadeFrames {
 public:
  std::string Next(const Message& message) {
    const std::string bytes = EncodeMessage(message);
    std::string frame;
    EncodeFrame({.hasData = true, .channel = kTransferChannel, .seq = seq_++}, EncodePiece(offset_, bytes), frame);
    offset_ += static_cast<std::uint32_t>(bytes.size());
    return frame;
  }

 private:
  std::uint8_t seq_ = 0;
  std::uint32_t offset_ = 0;
};
