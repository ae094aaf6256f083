/*
 * Converts between values and the wire's packet text, with numbers and file bytes as uppercase
 * hex. Encoders return whole packets, kind character first, while decoders take only the payload
 * after it. No state is kept between calls, and damaged input yields zero digits, an empty result
 * or a false flag, not an error.
 */
#include "exchange/packet.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr char kHexDigits[] = "0123456789ABCDEF";

std::uint8_t HexDigitValue(char c) {
  if (c >= '0' && c <= '9') return static_cast<std::uint8_t>(c - '0');
  if (c >= 'A' && c <= 'F') return static_cast<std::uint8_t>(c - 'A' + 10);
  return 0;
}

char DigitAt(std::string_view text, std::size_t index) {
  return index < text.size() ? text[index] : '0';
}

}  // namespace

bool IsPacketKind(char kind) {
  // NickChunk to SizeHeader are the consecutive characters 0 to 9, so one range test covers them;
  // Idle lies outside it.
  return (kind >= PacketKind::NickChunk && kind <= PacketKind::SizeHeader) || kind == PacketKind::Idle;
}

std::string ByteToHex(std::uint8_t byte) {
  return {kHexDigits[byte >> 4], kHexDigits[byte & 0x0F]};
}

std::uint8_t HexToByte(std::string_view digits) {
  return static_cast<std::uint8_t>(HexDigitValue(DigitAt(digits, 0)) * 16 +
                                   HexDigitValue(DigitAt(digits, 1)));
}

std::string EncodeSizeHeader(std::uint64_t size) {
  const auto wireSize = static_cast<std::uint32_t>(size % kSizeHeaderModulus);
  // 28 bits make seven digits, so the top one goes out alone before three pairs: 300 is 0x12C and
  // gives "9000012C".
  std::string header{PacketKind::SizeHeader, kHexDigits[(wireSize >> 24) & 0x0F]};
  for (int shift : {16, 8, 0}) header += ByteToHex(static_cast<std::uint8_t>(wireSize >> shift));
  return header;
}

std::int32_t DecodeSizeHeader(std::string_view payload) {
  std::int32_t size = HexDigitValue(DigitAt(payload, 0));
  for (std::size_t pair = 1; pair < 7; pair += 2) {
    const char digits[2] = {DigitAt(payload, pair), DigitAt(payload, pair + 1)};
    size = size * 256 + HexToByte({digits, 2});
  }
  // Seven digits reach at most 2^28 - 1, so the signed result cannot overflow or turn negative.
  return size;
}

bool MatchesAnnouncedSize(std::int64_t count, std::int64_t announced) {
  constexpr auto kModulus = static_cast<std::int64_t>(kSizeHeaderModulus);
  // Both sides are reduced, so a count of 2^28 + 5 matches an announced 5.
  return count >= 0 && announced >= 0 && count % kModulus == announced % kModulus;
}

bool IsHexText(std::string_view text) {
  return std::all_of(text.begin(), text.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

std::string EncodeDataPacket(int slot, std::string_view bytes) {
  std::string packet(1, static_cast<char>(PacketKind::Data1 + slot));
  for (const char byte : bytes) packet += ByteToHex(static_cast<std::uint8_t>(byte));
  return packet;
}

std::string CloseNoticePacket(int slot) { return {PacketKind::CloseNotice, static_cast<char>('1' + slot)}; }

std::optional<int> DecodeCloseNotice(std::string_view payload) {
  if (payload.size() != 1 || payload[0] < '1' || payload[0] > '3') return std::nullopt;
  return payload[0] - '1';
}

DataPayload DecodeDataPayload(std::string_view payload) {
  const std::size_t length = payload.size();
  if (length != 2 && length != 4 && length != 6) return {};
  DataPayload data{{}, IsHexText(payload)};
  // Bytes are decoded even when the text is not all hex: "4G" gives 0x40 with wellFormed false, so
  // the byte count still follows the payload's length.
  for (std::size_t at = 0; at < length; at += 2) data.bytes += static_cast<char>(HexToByte(payload.substr(at, 2)));
  return data;
}
