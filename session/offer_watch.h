#pragma once

#include <string>
#include <string_view>

#include "fast/offer.h"

// A peer that offers the fast mode has started anew (its program was started again while this end
// still ran the fast mode with it): its offer stands between frames, in reads split anywhere.
class OfferWatch {
 public:
  // True when an offer has come, ending in `read` or before it.
  bool Saw(std::string_view read) {
    const std::string seen = tail_ + std::string(read);
    tail_ = seen.substr(seen.size() - std::min(seen.size(), kOfferLength - 1));
    for (std::size_t at = seen.find(kOfferKind); at != std::string::npos; at = seen.find(kOfferKind, at + 1)) {
      const std::optional<FastOffer> offer = DecodeOffer(std::string_view(seen).substr(at, kOfferLength));
      if (offer && offer->role == FastOffer::Role::Offer) return true;
    }
    return false;
  }

 private:
  std::string tail_;
};
