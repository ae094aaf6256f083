#include "fast/frame_reader.h"

#include <algorithm>
#include <utility>

#include "fast/protected_frame.h"
#include "fast/reed_solomon.h"

FrameReader::FrameReader(std::size_t maxPayload, FrameHandler onFrame)
    : maxPayload_(maxPayload),
      maxStuffed_(EncodedFrameSize(maxPayload) - 1),
      maxCollected_(EncodedFrameSize(maxPayload, ReedSolomon::kMostParity) - 1),
      onFrame_(std::move(onFrame)) {}

void FrameReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find(kFrameDelimiter);
    const std::string_view piece = bytes.substr(0, end);
    if (!overlong_) {
      if (pending_.size() + piece.size() > maxCollected_) {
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
  const std::string collected = std::exchange(pending_, {});
  const bool wasOverlong = std::exchange(overlong_, false) || (!LooksProtected(collected) && collected.size() > maxStuffed_);
  if (collected.empty() && !wasOverlong) return;
  DecodedFrame frame = wasOverlong ? DecodedFrame{} : DecodeLineFrame(collected, maxPayload_);
  frame.lineCharacters = (wasOverlong ? std::max(collected.size(), maxStuffed_) : collected.size()) + 1;
  onFrame_(frame);
}
