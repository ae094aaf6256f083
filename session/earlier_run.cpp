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

bool EarlierRun::Drops(std::string_view bytes, SteadyTime now) {
  if (HoldsFastFrame(tail_.Join(bytes))) lastSeen_ = now;
  if (lastSeen_ && now - *lastSeen_ < kQuiet) return true;
  if (bytes.empty() || legacyHeard_) return false;
  legacyHeard_ = LooksLegacy(bytes);
  return !legacyHeard_;
}
