#include "fast/negotiation.h"

#include <utility>

#include "fast/agreement.h"
#include "fast/frame_codec.h"
#include "fast/offer.h"

namespace {

// What an offerer assumes of a peer whose answer the line damaged: the least payload any end
// accepts, no promise of keepalives, none to tell what becomes of the files, plain file data and no
// resuming, and version 1.
constexpr FastOffer kUnreadAnswer{.role = FastOffer::Role::Accept,
                                  .version = 1,
                                  .maxPayload = kOfferPayloadUnit,
                                  .keepalive = false,
                                  .reportsOutcomes = false,
                                  .takesCompressed = false,
                                  .resumes = false};

std::optional<FastOffer> ReadOffer(std::string_view read, FastOffer::Role role) {
  std::optional<FastOffer> offer = DecodeOffer(read.substr(0, kOfferLength));
  if (offer && offer->role != role) offer.reset();
  return offer;
}

// A report or a repair has no header, and acknowledges nothing only as its default: an end of an
// earlier start still sends them, every second while it measures damage.
bool AcknowledgesNothing(const DecodedFrame& frame) {
  const bool header = frame.status == DecodedFrame::Status::Good || frame.status == DecodedFrame::Status::Damaged;
  return header && frame.header.ack == 0 && frame.header.received == 0 && !frame.header.hasNak;
}

// The first frame that `takes`.
template <typename Takes>
std::optional<std::size_t> FindFrame(std::string_view bytes, Takes takes) {
  for (std::size_t start = 0;;) {
    const std::size_t end = bytes.find(kFrameDelimiter, start);
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view stuffed = bytes.substr(start, end - start);
    if (!stuffed.empty()) {
      const DecodedFrame frame = DecodeLineFrame(stuffed, kMaxFramePayload);
      if (frame.status != DecodedFrame::Status::Unreadable && takes(frame)) return start == 0 ? 0 : start - 1;
    }
    start = end + 1;
  }
}

}  // namespace

std::optional<std::size_t> FindFastFrame(std::string_view bytes) { return FindFrame(bytes, AcknowledgesNothing); }

bool HoldsFastFrame(std::string_view bytes) {
  return FindFrame(bytes, [](const DecodedFrame&) { return true; }).has_value();
}

std::string FrameTail::Join(std::string_view read) {
  std::string seen = tail_ + std::string(read);
  const std::size_t lastDelimiter = seen.rfind(kFrameDelimiter);
  tail_ = lastDelimiter == std::string::npos ? std::string() : seen.substr(lastDelimiter);
  if (tail_.size() > EncodedFrameSize(kMaxFramePayload)) tail_.clear();
  return seen;
}

Negotiation::Negotiation(bool legacyOnly, const FastSettings& own) : legacyOnly_(legacyOnly), own_(own), agreed_(own) {}

std::optional<std::string> Negotiation::OfferInPlaceOfIdle() {
  if (legacyOnly_ || state_ != State::Open || !heardPeer_) return std::nullopt;
  state_ = State::Offered;
  return EncodeOffer(OwnOffer(FastOffer::Role::Offer, own_));
}

Negotiation::Verdict Negotiation::OnRead(std::string_view read, bool legacyKind) {
  heardPeer_ = true;
  if (legacyOnly_ || state_ == State::Fast) return {};
  // An offer is accepted whatever this end did before: after its own offer (two tokens let both
  // offer at once) and after it settled on the legacy protocol (its own offer was damaged).
  if (const std::optional<FastOffer> offer = ReadOffer(read, FastOffer::Role::Offer)) {
    Verdict accept = SwitchTo(AgreedSettings(own_, *offer), {});
    accept.action = Verdict::Action::Accept;
    // Twice: an offerer that reads neither copy takes this end for one that accepts 64-byte frames
    // and nothing else for the whole run, which a line that damages one character in 100 does to one
    // answer in 12. The offerer reads the second as the packet after the first; once it has switched,
    // as line noise.
    const std::string answer = EncodeOffer(OwnOffer(FastOffer::Role::Accept, own_));
    accept.answer = answer + answer;
    return accept;
  }
  if (state_ == State::Offered) return OnReplyToOffer(read, legacyKind);
  return {};
}

Negotiation::Verdict Negotiation::OnReplyToOffer(std::string_view read, bool legacyKind) {
  if (const std::optional<FastOffer> answer = ReadOffer(read, FastOffer::Role::Accept))
    return SwitchTo(AgreedSettings(own_, *answer), std::string(read.substr(kOfferLength)));
  // An accepter whose answer the line damaged is already sending frames.
  const std::string seen = unfinishedFrame_.Join(read);
  if (const std::optional<std::size_t> at = FindFastFrame(seen)) return SwitchTo(AgreedSettings(own_, kUnreadAnswer), seen.substr(*at));
  if (!read.empty() && read.front() == kOfferKind) return {.action = Verdict::Action::Ignore, .answer = {}, .fastBytes = {}};
  // With two tokens, the packet the peer wrote before it read the offer may come first.
  if (legacyKind && ++legacyPacketsSinceOffer_ == 2) state_ = State::Legacy;
  return {};
}

Negotiation::Verdict Negotiation::SwitchTo(const FastSettings& agreed, std::string fastBytes) {
  state_ = State::Fast;
  agreed_ = agreed;
  unfinishedFrame_.Clear();
  return {.action = Verdict::Action::Switch, .answer = {}, .fastBytes = std::move(fastBytes)};
}
