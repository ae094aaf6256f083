/*
 * Turns a FastOffer into its fixed packet of eight characters and back. EncodeOffer appends the
 * fields in order and computes the check over what it has written so far; DecodeOffer reads the
 * same positions and yields nothing unless the fields and the check hold. Both share the digit
 * table and Check, so a change of layout on one side needs the same change on the other.
 */
#include "fast/offer.h"

#include "fast/checks.h"

namespace {

constexpr std::size_t kCheckedLength = 6;
constexpr unsigned kFlagKeepalive = 0x1;
constexpr unsigned kFlagOutcomes = 0x2;
constexpr unsigned kFlagCompressed = 0x4;
constexpr unsigned kFlagResumes = 0x8;
constexpr char kDigits[] = "0123456789ABCDEF";

void AppendHex(std::string& out, unsigned value, int digits) {
  for (int i = digits - 1; i >= 0; --i) out.push_back(kDigits[(value >> (4 * i)) & 0xF]);
}

// The value of the uppercase hex digits in `text`, or nothing.
std::optional<unsigned> ReadHex(std::string_view text) {
  unsigned value = 0;
  for (const char c : text) {
    const std::string_view digits(kDigits, 16);
    const std::size_t digit = digits.find(c);
    if (digit == std::string_view::npos) return std::nullopt;
    value = value * 16 + static_cast<unsigned>(digit);
  }
  return value;
}

unsigned Check(std::string_view checked) { return Crc32(checked) & 0xFF; }

}  // namespace

std::string EncodeOffer(const FastOffer& offer) {
  std::string packet;
  packet.push_back(kOfferKind);
  packet.push_back(offer.role == FastOffer::Role::Offer ? 'O' : 'K');
  AppendHex(packet, static_cast<unsigned>(offer.version), 1);
  // Whole units go out: 2048 / 64 = 32 becomes "20", and a remainder is dropped. Two digits hold
  // at most 255 units, 16,320 bytes; AppendHex would cut 256 units to "00", which DecodeOffer
  // refuses.
  AppendHex(packet, static_cast<unsigned>(offer.maxPayload / kOfferPayloadUnit), 2);
  AppendHex(packet,
            (offer.keepalive ? kFlagKeepalive : 0) | (offer.reportsOutcomes ? kFlagOutcomes : 0) |
                (offer.takesCompressed ? kFlagCompressed : 0) | (offer.resumes ? kFlagResumes : 0),
            1);
  // The check is computed before AppendHex adds to the packet, so it covers just the six
  // characters written above.
  AppendHex(packet, Check(packet), 2);
  return packet;
}

std::optional<FastOffer> DecodeOffer(std::string_view packet) {
  // The exact length is tested first, since the fixed positions read below rely on it.
  if (packet.size() != kOfferLength || packet[0] != kOfferKind) return std::nullopt;
  if (packet[1] != 'O' && packet[1] != 'K') return std::nullopt;
  const std::optional<unsigned> version = ReadHex(packet.substr(2, 1));
  const std::optional<unsigned> units = ReadHex(packet.substr(3, 2));
  const std::optional<unsigned> flags = ReadHex(packet.substr(5, 1));
  const std::optional<unsigned> check = ReadHex(packet.substr(6, 2));
  if (!version || !units || !flags || !check || *check != Check(packet.substr(0, kCheckedLength))) return std::nullopt;
  if (*version < 1 || *units == 0) return std::nullopt;
  return FastOffer{
      .role = packet[1] == 'O' ? FastOffer::Role::Offer : FastOffer::Role::Accept,
      .version = static_cast<int>(*version),
      .maxPayload = *units * kOfferPayloadUnit,
      .keepalive = (*flags & kFlagKeepalive) != 0,
      .reportsOutcomes = (*flags & kFlagOutcomes) != 0,
      .takesCompressed = (*flags & kFlagCompressed) != 0,
      .resumes = (*flags & kFlagResumes) != 0,
  };
}
