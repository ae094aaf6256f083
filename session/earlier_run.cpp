#include "session/earlier_run.h"

#include <utility>

#include "exchange/packet.h"
#include "fast/frame_codec.h"
#include "fast/negotiation.h"
#include "fast/offer.h"

namespace {

// A legacy peer's first bytes: start tokens, then at most one packet (the offer and its answer
// included), with no zero byte. The pieces of a frame that a start opens among are longer.
bool LooksLegacy(std::string_view bytes) {
  const bool kind = IsPacketKind(bytes.front()) || bytes.front() == kOfferKind;
  const std::size_t idle = bytes.find_first_not_of(PacketKind::Idle);
  const std::size_t packet = idle == std::string_view::npos ? 0 : bytes.size() - idle;
  return kind && packet <= kMaxPacketLength && bytes.find(kFrameDelimiter) == std::string_view::npos;
}

// A peer that writes start tokens without a pause is no legacy peer starting: what is held stays
// within the frame tail's bound.
std::size_t MostHeld() { return EncodedFrameSize(kMaxFramePayload); }

}  // namespace

EarlierRun::EarlierRun(Timers& timers, Line line)
    : timers_(timers), line_(std::move(line)), settle_(timers.Make([this] { HandOnSettled(); })) {}

// A zero byte is a frame's delimiter, which no legacy packet holds: the pieces of a long frame come
// a few dozen characters at a time, and only one read in many holds a whole frame.
void EarlierRun::Take(std::string_view bytes) {
  const SteadyTime now = timers_.Now();
  const std::size_t earlier = tail_.size();
  const std::string seen = tail_.Join(bytes);
  if (line_.offered()) {
    // A fresh accepter's frame is the switch: it goes on whole, with the answer before it in the read.
    if (const std::optional<std::size_t> at = FindFastFrame(seen)) {
      line_.handOn(*at >= earlier ? bytes : std::string_view(seen).substr(*at));
      return;
    }
    // The answer and the accepter's opening may hold delimiters before a frame is whole.
    if (HoldsFastFrame(seen)) lastSeen_ = now;
  } else if (HoldsFastFrame(seen) || bytes.find(kFrameDelimiter) != std::string_view::npos) {
    lastSeen_ = now;
  }
  if (lastSeen_ && now - *lastSeen_ < kQuiet) {
    DropHeld();
  } else if (legacyHeard_) {
    if (!bytes.empty()) line_.handOn(bytes);
  } else if (!bytes.empty()) {
    Hold(bytes);
  }
}

void EarlierRun::Hold(std::string_view bytes) {
  held_ += bytes;
  if (LooksLegacy(held_) && held_.size() <= MostHeld()) {
    settle_->Start(kSettle);
  } else {
    DropHeld();
  }
}

void EarlierRun::DropHeld() {
  held_.clear();
  settle_->Stop();
}

// A last look at the port first: bytes that waited there behind a busy event loop came before the
// quiet, and join what is held.
void EarlierRun::HandOnSettled() {
  if (const std::string more = line_.readWaiting(); !more.empty()) {
    Take(more);
    return;
  }
  legacyHeard_ = true;
  line_.handOn(std::exchange(held_, {}));
}
