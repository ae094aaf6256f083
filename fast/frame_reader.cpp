#include "fast/frame_reader.h"

#include <algorithm>
#include <utility>

#include "fast/protected_frame.h"
#include "fast/reed_solomon.h"

namespace {

constexpr char kStandInForZero = '\x01';
constexpr int kMostJoins = 2;
// An acknowledgement and a damage report both stuff to this many characters.
constexpr std::size_t kShortStuffed = kHeaderSize + 1;
// A frame cut off the front of a collection, its delimiter damaged, is read with what followed it.
constexpr bool kReadLate = true;

// An acknowledgement or a report that a damaged delimiter runs into the frame after it makes a
// collection that reads as neither; read apart, both may be good.
bool BeginsWithShortFrame(std::string_view collected, std::size_t maxPayload) {
  if (collected.size() <= kShortStuffed + 1 || LooksProtected(collected)) return false;
  const DecodedFrame head = DecodeFrame(collected.substr(0, kShortStuffed), maxPayload);
  return head.status == DecodedFrame::Status::Report ||
         (head.status == DecodedFrame::Status::Good && !head.header.hasData);
}

}  // namespace

FrameReader::FrameReader(std::size_t maxPayload, FrameHandler onFrame)
    : maxPayload_(maxPayload),
      maxStuffed_(EncodedFrameSize(maxPayload) - 1),
      maxCollected_(EncodedFrameSize(maxPayload, ReedSolomon::kMostParity) - 1),
      onFrame_(std::move(onFrame)) {}

void FrameReader::Feed(std::string_view bytes) {
  while (!bytes.empty()) {
    const std::size_t end = bytes.find(kFrameDelimiter);
    Collect(bytes.substr(0, end));
    if (end == std::string_view::npos) return;
    Complete();
    bytes.remove_prefix(end + 1);
  }
}

// Two long frames with parity that a damaged delimiter runs together outgrow the longest frame
// before the next delimiter comes: the first ends where its head says, the character after it stood
// for the delimiter, and the second is collected on. Anything else that long is dropped.
void FrameReader::Collect(std::string_view piece) {
  std::string run;
  while (!overlong_ && pending_.size() + piece.size() > maxCollected_) {
    run = std::exchange(pending_, {}) + std::string(piece);
    const std::optional<ProtectedLayout> stated = StatedLayout(run);
    if (!stated || stated->lineCharacters > maxCollected_) {
      overlong_ = true;
      return;
    }
    pending_ = run.substr(0, stated->lineCharacters);
    Complete();
    piece = std::string_view(run).substr(stated->lineCharacters + 1);
  }
  if (!overlong_) pending_.append(piece);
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
    // A frame cut short is followed by the rest of it, not by a whole frame; and a character damaged
    // into a zero is rare enough that a frame has seldom more than two.
    DecodedFrame alone = DecodeLineFrame(collected, maxPayload_);
    std::string joined = cutShort_ + kStandInForZero + collected;
    const bool fits = joined.size() <= StatedLayout(cutShort_)->lineCharacters;
    if (alone.status != DecodedFrame::Status::Good && fits && ++joins_ <= kMostJoins) {
      cutShort_.clear();
      return Collected(std::move(joined));
    }
    Decode(std::exchange(cutShort_, {}));
    joins_ = 0;
    if (alone.status == DecodedFrame::Status::Good) {
      alone.lineCharacters = collected.size() + 1;
      return onFrame_(alone);
    }
  }
  if (!collected.empty()) Collected(std::move(collected));
}

void FrameReader::Collected(std::string collected) {
  if (BeginsWithShortFrame(collected, maxPayload_)) {
    Decode(std::string_view(collected).substr(0, kShortStuffed), kReadLate);
    // The character after it stood for its delimiter.
    return Collected(collected.substr(kShortStuffed + 1));
  }
  const std::optional<ProtectedLayout> stated = StatedLayout(collected);
  if (!stated || stated->lineCharacters > maxCollected_) return Decode(collected);
  const std::size_t length = stated->lineCharacters;
  if (collected.size() < length) {
    cutShort_ = std::move(collected);
    return;
  }
  joins_ = 0;
  // One character more is a character doubled, or one standing for the delimiter: the frame's reading
  // tells which. More is most often a damaged delimiter between two frames.
  if (collected.size() <= length + 1 || DamagedHeadOfOneFrame(collected)) return Decode(collected);
  Decode(std::string_view(collected).substr(0, length), kReadLate);
  // The character after the frame stood for its delimiter.
  Collected(collected.substr(length + 1));
}

void FrameReader::Decode(std::string_view collected, bool readLate) {
  const bool overlong = !LooksProtected(collected) && collected.size() > maxStuffed_;
  // Too long for a frame without parity, it may be one with parity whose mark lost bit 7.
  DecodedFrame frame = overlong ? DecodeWithMarkPutRight(collected, maxPayload_) : DecodeLineFrame(collected, maxPayload_);
  frame.lineCharacters = collected.size() + 1;
  frame.readLate = readLate;
  onFrame_(frame);
}
