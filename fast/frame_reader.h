#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "fast/frame_codec.h"

// Finds frames in the bytes the port delivers, split anywhere: everything up to a zero byte is one
// frame, stuffed or with parity around it. Bytes that cannot belong to a frame of the accepted length
// are dropped at once, so the reader never holds more than one longest frame. A frame with parity
// states its length: one cut short by a character damaged into a zero is joined to what follows the
// zero, and one run into the next by a damaged delimiter is cut where it ends; the parity then puts
// the zero, or the delimiter, right as one more damaged character, even when two frames run together
// outgrow the longest one. One a character longer or shorter than stated, or of a length its head did
// not state, is read whole: a slip, or a damaged head.
class FrameReader {
 public:
  using FrameHandler = std::function<void(const DecodedFrame&)>;

  FrameReader(std::size_t maxPayload, FrameHandler onFrame);

  // Hands every frame completed by `bytes` to the handler, empty ones (two delimiters in a row)
  // excepted.
  void Feed(std::string_view bytes);

  std::size_t heldBytes() const { return pending_.size() + cutShort_.size(); }
  // The longest payload accepted.
  std::size_t maxPayload() const { return maxPayload_; }

 private:
  // Adds bytes up to the next delimiter to the frame being collected.
  void Collect(std::string_view piece);
  void Complete();
  // Decodes and hands over what lay between two delimiters.
  void Collected(std::string collected);
  // `readLate`: cut off the front of a collection whose delimiter was damaged.
  void Decode(std::string_view collected, bool readLate = false);

  std::size_t maxPayload_;
  std::size_t maxStuffed_;  // the longest frame without parity
  std::size_t maxCollected_;  // the longest frame with the most parity
  FrameHandler onFrame_;
  std::string pending_;
  std::string cutShort_;  // a frame with parity shorter than its stated length, its zeros put back
  int joins_ = 0;  // the collections joined to it
  bool overlong_ = false;  // the frame being collected has grown past the longest one
};
