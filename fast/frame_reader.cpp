#include "fast/frame_reader.h"

#include <utility>

FrameReader::FrameReader(std::size_t maxPayload, FrameHandler onFrame)
    : maxPayload_(maxPayload), maxStuffed_(EncodedFrameSize(maxPayload) - 1), onFrame_(std::move(onFrame)) {}

void FrameReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find(kFrameDelimiter);
    const std::string_view piece = bytes.substr(0, end);
    if (!overlong_) {
      if (pending_.size() + piece.size() > maxStuffed_) {
        overlong_ = true;
        pending_.clear();
      } else {
        pending_.append(piece);
      }
    }
    if (end == std::string_view::npos) return;
    Complete();
    bytes.remove_prefix(end + 1);
  }
}

void FrameReader::Complete() {
  const bool wasOverlong = std::exchange(overlong_, false);
  const std::string stuffed = std::exchange(pending_, {});
  if (stuffed.empty() && !wasOverlong) return;
  DecodedFrame frame = wasOverlong ? DecodedFrame{} : DecodeFrame(stuffed, maxPayload_);
  frame.lineCharacters = (wasOverlong ? maxStuffed_ : stuffed.size()) + 1;
  onFrame_(frame);
}
