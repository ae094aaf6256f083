#include "session/earlier_run.h"

#include "exchange/packet.h"
#include "fast/frame_codec.h"
#include "fast/negotiation.h"
#include "fast/offer.h"

namespace {

// A legacy peer's first read: start tokens, then at most one packet (the offer and its answer
// included), with no zero byte. The pieces of a frame that a start opens among are longer.
bool LooksLegacy(std::string_view bytes) {
  const bool kind = IsPacketKind(bytes.front()) || bytes.front() == kOfferKind;
  const std::size_t idle = bytes.find_first_not_of(PacketKind::Idle);
  const std::size_t packet = idle == std::string_view::npos ? 0 : bytes.size() - idle;
  return kind && packet <= kMaxPacketLength && bytes.find(kFrameDelimiter) == std::string_view::npos;
}

}  // namespace

// A zero byte is a frame's delimiter, which no legacy packet holds: the pieces of a long frame come
// a few dozen characters at a time, and only one read in many holds a whole frame.
std::optional<std::string> EarlierRun::HandOn(std::string_view bytes, SteadyTime now, bool offered) {
  const std::size_t earlier = tail_.size();
  const std::string seen = tail_.Join(bytes);
  if (offered) {
    // A fresh accepter's frame is the switch: it goes on whole, with the answer before it in the read.
    if (const std::optional<std::size_t> at = FindFastFrame(seen)) return *at >= earlier ? std::string(bytes) : seen.substr(*at);
    // The answer and the accepter's opening may hold delimiters before a frame is whole.
    if (HoldsFastFrame(seen)) lastSeen_ = now;
  } else if (HoldsFastFrame(seen) || bytes.find(kFrameDelimiter) != std::string_view::npos) {
    lastSeen_ = now;
  }
  if (lastSeen_ && now - *lastSeen_ < kQuiet) return std::nullopt;
  if (bytes.empty() || legacyHeard_) return std::string(bytes);
  legacyHeard_ = LooksLegacy(bytes);
  if (!legacyHeard_) return std::nullopt;
  return std::string(bytes);
}
