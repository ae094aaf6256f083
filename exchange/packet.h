#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// A packet is 1 to 8 characters: a kind character, then the payload. There is no delimiter, length
// field or checksum: a packet is whatever one read delivers.
namespace PacketKind {
inline constexpr char NickChunk = '0';
inline constexpr char TypingNotice = '1';
inline constexpr char MsgChunk = '2';
inline constexpr char NameChunk = '3';
inline constexpr char TextEnd = '4';
inline constexpr char CloseNotice = '5';
inline constexpr char Data1 = '6';
inline constexpr char Data2 = '7';
inline constexpr char Data3 = '8';
inline constexpr char SizeHeader = '9';
inline constexpr char Idle = 'A';
}  // namespace PacketKind

inline constexpr std::size_t kMaxPacketLength = 8;
inline constexpr std::size_t kMaxChunkText = 7;     // characters of text in one chunk packet
inline constexpr std::size_t kMaxDataBytes = 3;     // file bytes in one data packet
inline constexpr std::uint64_t kSizeHeaderModulus = std::uint64_t{1} << 28;  // 7 hex digits

// True for the first character of a packet of one of the eleven kinds.
bool IsPacketKind(char kind);

// Two uppercase hex digits, high nibble first: 171 -> "AB".
std::string ByteToHex(std::uint8_t byte);

// Reads characters 1 and 2. A character that is not "0"-"9" or "A"-"F" (lowercase included), or that
// is missing, counts as the digit 0, so hostile input gives a defined byte and never reads past the end.
std::uint8_t HexToByte(std::string_view digits);

// The 8-character size header "9" + 7 hex digits, most significant first. Sizes of 2^28 bytes or more
// are announced modulo 2^28, as the wire format holds only 28 bits.
std::string EncodeSizeHeader(std::uint64_t size);

// Decodes the first 7 characters of a size header's payload (later ones are not looked at). Missing or
// non-hex digits count as 0, as in HexToByte; the result is always below 2^28.
std::int32_t DecodeSizeHeader(std::string_view payload);

// True when `count` bytes are what a size header announced as `announced`: equal modulo 2^28.
bool MatchesAnnouncedSize(std::int64_t count, std::int64_t announced);

// True when every character is one of "0"-"9" and "A"-"F".
bool IsHexText(std::string_view text);

// A data packet of upload slot 0..2: its kind ("6", "7" or "8"), then each byte as two hex digits.
std::string EncodeDataPacket(int slot, std::string_view bytes);

// The close notice of upload slot 0..2: "5", then the slot as "1", "2" or "3".
std::string CloseNoticePacket(int slot);
// The slot 0..2 a close notice's payload names; none for any payload but "1", "2" or "3".
std::optional<int> DecodeCloseNotice(std::string_view payload);

// What a data packet's payload carries. A payload of 2, 4 or 6 characters gives a byte for each two
// (read as HexToByte reads them); any other length gives none. It is well formed when it has 2, 4 or
// 6 characters, all hex digits.
struct DataPayload {
  std::string bytes;
  bool wellFormed = false;
};
DataPayload DecodeDataPayload(std::string_view payload);

