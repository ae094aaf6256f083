#include "session/earlier_run.h"

#include "exchange/packet.h"
#include "fast/frame_codec.h"
#include "fast/negotiation.h"
#include "fast/offer.h"

namespace {

// A legacy packet, the offer and its answer included.
bool LooksLegacy(std::string_view bytes) {
  const bool kind = IsPacketKind(bytes.front()) || bytes.front() == kOfferKind;
  return kind && bytes.find(kFrameDelimiter) == std::string_view::npos;
}

}  // namespace

// A zero byte is a frame's delimiter, which no legacy packet holds: the pieces of a long frame come
// a few dozen characters at a time, and only one read in many holds a whole frame.
bool EarlierRun::Drops(std::string_view bytes, SteadyTime now) {
  const bool frame = HoldsFastFrame(tail_.Join(bytes)) || bytes.find(kFrameDelimiter) != std::string_view::npos;
  if (frame) lastSeen_ = now;
  if (lastSeen_ && now - *lastSeen_ < kQuiet) return true;
  if (bytes.empty() || legacyHeard_) return false;
  legacyHeard_ = LooksLegacy(bytes);
  return !legacyHeard_;
}
