/*
 * Packs a stream offset and its bytes into a frame payload and unpacks them again.
 */
#include "fast/stream_piece.h"

#include "fast/byte_order.h"

std::string EncodePiece(std::uint32_t offset, std::string_view bytes) {
  std::string payload;
  AppendBigEndian(payload, offset, kPieceOffsetSize);
  payload.append(bytes);
  return payload;
}

std::optional<StreamPiece> DecodePiece(std::string_view payload) {
  // A payload of exactly 4 bytes is an offset alone, as a probe carries.
  if (payload.size() <= kPieceOffsetSize) return std::nullopt;
  return StreamPiece{.offset = static_cast<std::uint32_t>(ReadBigEndian(payload, 0, kPieceOffsetSize)),
                     .bytes = std::string(payload.substr(kPieceOffsetSize))};
}
