/*
 * Takes a written data frame apart, changes the last byte of its stream piece and encodes it anew,
 * so the receiver finds matching checks around wrong data. Writes that do not qualify pass
 * unchanged.
 */
#include "tests/fast/undetected_error.h"

#include <optional>
#include <string_view>

#include "fast/frame_codec.h"
#include "fast/stream_piece.h"

void UndetectedError::Strike(std::string& write) {
  if (struck_ || write.empty() || write.back() != kFrameDelimiter) return;
  const DecodedFrame frame = DecodeLineFrame(std::string_view(write).substr(0, write.size() - 1), kMaxFramePayload);
  if (frame.status != DecodedFrame::Status::Good || !frame.header.hasData) return;
  std::optional<StreamPiece> piece = DecodePiece(frame.payload);
  if (!piece || piece->bytes.size() < least_) return;
  piece->bytes.back() = static_cast<char>(piece->bytes.back() ^ flip_);
  write.clear();
  // Header, offset and parity are carried over, so the frame keeps its place in the stream.
  EncodeFrame(frame.header, EncodePiece(piece->offset, piece->bytes), write, frame.parity);
  struck_ = true;
}
