#include "fast/frame_reader.h"

#include <algorithm>
#include <utility>

#include "fast/protected_frame.h"
#include "fast/reed_solomon.h"

namespace {

constexpr char kStandInForZero = '\x01';

}  // namespace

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
  std::string collected = std::exchange(pending_, {});
  if (std::exchange(overlong_, false)) {
    cutShort_.clear();
    DecodedFrame frame;
    frame.lineCharacters = maxStuffed_ + 1;
    return onFrame_(frame);
  }
  if (!cutShort_.empty()) {
    std::string joined = cutShort_ + kStandInForZero + collected;
    // Longer than it said: it was not cut short but lost characters, and what came after is a frame
    // of its own.
    if (joined.size() <= StatedLayout(cutShort_)->lineCharacters) {
      cutShort_.clear();
      return Collected(std::move(joined));
    }
    Decode(std::exchange(cutShort_, {}));
  }
  if (!collected.empty()) Collected(std::move(collected));
}

void FrameReader::Collected(std::string collected) {
  const std::optional<ProtectedLayout> stated = StatedLayout(collected);
  if (!stated || stated->lineCharacters > maxCollected_) return Decode(collected);
  const std::size_t length = stated->lineCharacters;
  if (collected.size() < length) {
    cutShort_ = std::move(collected);
    return;
  }
  Decode(std::string_view(collected).substr(0, length));
  // The character after the frame stood for its delimiter.
  if (collected.size() > length + 1) Collected(collected.substr(length + 1));
}

void FrameReader::Decode(std::string_view collected) {
  const bool overlong = !LooksProtected(collected) && collected.size() > maxStuffed_;
  DecodedFrame frame = overlong ? DecodedFrame{} : DecodeLineFrame(collected, maxPayload_);
  frame.lineCharacters = collected.size() + 1;
  onFrame_(frame);
}
