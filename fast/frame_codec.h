#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "fast/channel.h"

// One frame of the fast mode. Before stuffing it is a header of 8 bytes:
//   0 flags (bit 0: carries data, bit 1: carries a negative acknowledgement, bit 2: the data belong
//     to channel 1, not channel 0; the rest are zero)
//   1 sequence number of the data, 2 the next sequence number expected from the peer,
//   3-4 which of the 16 frames after that one have arrived, 5 the sequence number seen damaged,
//   6-7 the header check of bytes 0-5;
// then, in a data frame only, the payload and the CRC-32 of everything before it. On the line the
// stuffed frame is followed by one zero byte. A data frame may go with Reed-Solomon parity around its
// stuffed form (fast/protected_frame.h), once the peer has reported damage; the CRC-32 inside stays
// the one check of whether it is whole.
//
// A damage report, which an end without parity never sends and drops as unreadable, is the 8 bytes
//   0 flags 08, 1-3 the share of damaged characters the sender of the report measures, times 2^24,
//   4-7 the CRC-32 of bytes 0-3,
// stuffed and delimited alike.
//
// A repair, which only an end of version 2 sends, and to a peer of version 2, is
//   0 flags 10, 1 the sequence number of the data frame it puts right, 2 r, the parity symbols per
//   codeword, 3-4 the length of that frame's stuffed form, then its parity, m·r characters dealt out
//   over its stuffed characters as a frame with parity deals them, and the CRC-32 of all before,
// stuffed and delimited, and with parity around it as a data frame would have.

struct FrameHeader {
  bool hasData = false;
  Channel channel{};
  bool hasNak = false;
  std::uint8_t seq = 0;
  std::uint8_t ack = 0;
  std::uint16_t received = 0;  // bit i: frame ack + 1 + i has arrived
  std::uint8_t nak = 0;

  friend bool operator==(const FrameHeader&, const FrameHeader&) = default;
};

inline constexpr std::size_t kHeaderSize = 8;
inline constexpr std::size_t kFrameCheckSize = 4;
inline constexpr char kFrameDelimiter = '\0';

// The longest payload a frame may carry, whatever the peers agree on below it.
inline constexpr std::size_t kMaxFramePayload = 4096;

// Bytes a data frame of `payload` bytes takes on the line, stuffing, `parity` symbols per codeword and
// delimiter included, at most.
std::size_t EncodedFrameSize(std::size_t payload, std::size_t parity = 0);

// The frame's stuffed form, without parity or delimiter.
std::string StuffedFrame(const FrameHeader& header, std::string_view payload);

// Appends the frame, stuffed and followed by its delimiter, to `out`. A header without data carries
// no payload; with data the payload holds 1 to kMaxFramePayload bytes, and `parity` other than 0
// (2 to 64, even) protects it.
void EncodeFrame(const FrameHeader& header, std::string_view payload, std::string& out, std::size_t parity = 0);

// Appends a damage report of `damagedShare` (0 to 1) of the characters, stuffed and delimited.
void EncodeDamageReport(double damagedShare, std::string& out);

// Parity sent afterwards for a data frame that the peer holds damaged.
struct RepairParity {
  std::uint8_t seq = 0;
  std::size_t parity = 0;  // symbols per codeword
  std::size_t stuffed = 0;  // the length of the stuffed frame it puts right
  std::string characters;  // the parity, as fast/interleaved_parity.h deals it out
};
// Appends a repair of the frame `seq` whose stuffed form is `stuffed` with `parity` symbols per
// codeword, stuffed, with `lineParity` around it when that is not 0, and delimited.
void EncodeRepair(std::uint8_t seq, std::string_view stuffed, std::size_t parity, std::size_t lineParity,
                  std::string& out);
// The stuffed frame `held` put right by `repair`, when its every codeword decodes; held one character
// short or long, with the character lost or doubled put right as well (fast/slip_repair.h).
std::optional<std::string> ApplyRepair(std::string held, const RepairParity& repair);

struct DecodedFrame {
  enum class Status {
    Good,     // every check holds
    Damaged,  // a data frame whose header checks but whose payload does not: it can be asked for again
    Unreadable,
    Report,   // a damage report whose check holds: no header, no payload
    Repair,   // a repair whose check holds: no header, no payload
  };
  Status status = Status::Unreadable;
  FrameHeader header;  // valid when Good or Damaged
  std::string payload;  // valid when Good
  double reportedDamage = 0;  // valid when Report
  RepairParity repair;  // valid when Repair
  // Valid when Damaged or Unreadable: the stuffed frame as it arrived, as far as its parity put it
  // right, for a repair to put right whole (an unreadable one, once it is known which frame it was).
  std::string stuffed;
  std::size_t lineCharacters = 0;  // what the frame took on the line, delimiter included
  std::size_t parity = 0;  // parity symbols per codeword it came with
  std::size_t codewords = 0;
  std::size_t corrected = 0;  // characters the parity put right
  std::size_t uncorrectable = 0;  // codewords with more damage than the parity puts right
  // Characters lost or doubled, most likely: with parity, not of the length it states (and not read
  // at its own length); without, its stuffing does not hold together although its header checks.
  bool slipped = false;
  // With parity, good when read with its head put right: its length read off the frame's own, or its
  // mark a bit away from the one that came.
  bool headDamaged = false;
  // Its delimiter was damaged: it was read only with the frame after it, however long after it came.
  bool readLate = false;
};

// Decodes the stuffed bytes between two delimiters. `maxPayload` is the longest payload this end
// accepts; a longer one counts as damaged.
DecodedFrame DecodeFrame(std::string_view stuffed, std::size_t maxPayload);
// Decodes the characters between two delimiters, with parity or without; a frame with parity whose
// mark was damaged too (DecodeWithMarkPutRight), when it reads neither as a frame without parity nor
// by the parity its mark names.
DecodedFrame DecodeLineFrame(std::string_view collected, std::size_t maxPayload);
// Decodes the characters between two delimiters as a frame with parity whose mark was damaged
// (fast/protected_frame.h, WithMarkPutRight); unreadable when no mark fits.
DecodedFrame DecodeWithMarkPutRight(std::string_view collected, std::size_t maxPayload);
