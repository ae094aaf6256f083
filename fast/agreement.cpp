/*
 * Turns this end's settings into the offer it sends, and the peer's offer into the settings this
 * end then follows.
 */
#include "fast/agreement.h"

#include <algorithm>

#include "fast/frame_codec.h"

FastOffer OwnOffer(FastOffer::Role role, const FastSettings& settings) {
  // Clamping before rounding down keeps a setting below one unit from becoming 0.
  const std::size_t payload = std::clamp(settings.maxPayload, kOfferPayloadUnit, kMaxFramePayload);
  return FastOffer{.role = role,
                   .version = settings.repairs ? kFastVersion : 1,
                   .maxPayload = payload / kOfferPayloadUnit * kOfferPayloadUnit,
                   .keepalive = true,
                   .reportsOutcomes = true,
                   .takesCompressed = settings.takesCompressed,
                   .resumes = settings.resumes};
}

FastSettings AgreedSettings(FastSettings own, const FastOffer& peer) {
  // Keeps the rounded limit the peer is told, not the raw setting; the role plays no part.
  own.maxPayload = OwnOffer(FastOffer::Role::Offer, own).maxPayload;
  own.peerMaxPayload = peer.maxPayload;
  own.peerKeepsAlive = peer.keepalive;
  own.peerReportsOutcomes = peer.reportsOutcomes;
  own.peerTakesCompressed = peer.takesCompressed;
  own.peerResumes = peer.resumes;
  own.peerRepairs = peer.version >= 2;
  return own;
}
