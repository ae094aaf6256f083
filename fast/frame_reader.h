#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "fast/frame_codec.h"

// Finds frames in the bytes the port delivers, split anywhere: everything up to a zero byte is one
// frame, stuffed or with parity around it. Bytes that cannot belong to a frame of the accepted length
// are dropped at once, so the reader never holds more than one longest frame.
class FrameReader {
 public:
  using FrameHandler = std::function<void(const DecodedFrame&)>;

  FrameReader(std::size_t maxPayload, FrameHandler onFrame);

  // Hands every frame completed by `bytes` to the handler, empty ones (two delimiters in a row)
  // excepted.
  void Feed(std::string_view bytes);

  std::size_t heldBytes() const { return pending_.size(); }

 private:
  void Complete();

  std::size_t maxPayload_;
  std::size_t maxStuffed_;  // the longest frame without parity
  std::size_t maxCollected_;  // the longest frame with the most parity
  FrameHandler onFrame_;
  std::string pending_;
  bool overlong_ = false;  // the frame being collected has grown past the longest one
};
