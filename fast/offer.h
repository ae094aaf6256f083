#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The packet that proposes the fast mode inside the legacy exchange, and the one that accepts it:
// 8 ASCII characters, "Z" (a kind the legacy protocol does not have), the role ("O" offer, "K"
// accept), the version digit, the longest frame payload the sender accepts in units of 64 bytes as
// two hex digits, a hex digit of flags, and two hex digits of check: the low 8 bits of the CRC-32 of
// the first six characters. Hex digits are uppercase.
struct FastOffer {
  enum class Role { Offer, Accept };
  Role role = Role::Offer;
  int version = 1;
  std::size_t maxPayload = 2048;  // a multiple of 64, 64 to 16,320
  bool keepalive = true;          // flag bit 0: the sender sends a frame at least once a second
  bool reportsOutcomes = true;    // flag bit 1: the sender tells the sender of each file it receives
                                  // what became of it
  bool takesCompressed = false;   // flag bit 2: the sender takes file data compressed with zstd
  bool resumes = false;           // flag bit 3: the sender takes the messages that go on with a file
                                  // or end it early: resuming (and announcing files for it) and a
                                  // transfer's cancel

  friend bool operator==(const FastOffer&, const FastOffer&) = default;
};

inline constexpr std::size_t kOfferLength = 8;
inline constexpr std::size_t kOfferPayloadUnit = 64;
inline constexpr char kOfferKind = 'Z';
inline constexpr int kFastVersion = 2;

std::string EncodeOffer(const FastOffer& offer);

// The offer or acceptance `packet` holds; nothing when it is not exactly one such packet with a
// valid check, or names a version below 1.
std::optional<FastOffer> DecodeOffer(std::string_view packet);
