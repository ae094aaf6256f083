/*
 * Builds the stuffed, delimited frames that go on the line and judges the characters collected
 * from it. On the way out a body gets its check, is COBS-stuffed, wrapped in parity if asked, and
 * closed by the delimiter. On the way in the parity is spent first, then the stuffing is undone,
 * and the checks tell repairs, damage reports, bare headers and data frames apart. A data frame
 * whose header checks but whose body does not comes back Damaged with its stuffed characters,
 * which ApplyRepair can put right from a repair's parity; the result is still stuffed and has to
 * be decoded again.
 */
#include "fast/frame_codec.h"

#include <algorithm>

#include "fast/byte_order.h"
#include "fast/checks.h"
#include "fast/cobs.h"
#include "fast/interleaved_parity.h"
#include "fast/protected_frame.h"
#include "fast/reed_solomon.h"
#include "fast/slip_repair.h"

namespace {

constexpr std::uint8_t kFlagData = 0x01;
constexpr std::uint8_t kFlagNak = 0x02;
constexpr std::uint8_t kFlagChannel1 = 0x04;
constexpr std::uint8_t kKnownFlags = kFlagData | kFlagNak | kFlagChannel1;
constexpr std::size_t kCheckedHeader = 6;  // the header bytes the header check covers
// Lies outside kKnownFlags, as kRepairFlags does, so ReadHeader refuses a frame that begins with
// either.
constexpr char kReportFlags = 0x08;
constexpr std::size_t kReportSize = 8;
constexpr std::size_t kReportShareBytes = 3;
constexpr double kReportScale = 1 << 24;
constexpr char kRepairFlags = 0x10;
// The flag byte, the sequence number, the parity and two bytes of stuffed length.
constexpr std::size_t kRepairHead = 5;
constexpr std::size_t kLongestRepaired = 65'535;

std::string HeaderBytes(const FrameHeader& header) {
  std::string bytes;
  // The channel bit goes only with data, since ReadHeader refuses it on a header without; data on
  // channel 1 with a nak give flags 0x07.
  const bool channel1 = header.hasData && header.channel == Channel{1};
  const auto flags = static_cast<std::uint8_t>((header.hasData ? kFlagData : 0) | (header.hasNak ? kFlagNak : 0) |
                                               (channel1 ? kFlagChannel1 : 0));
  bytes.push_back(static_cast<char>(flags));
  bytes.push_back(static_cast<char>(header.hasData ? header.seq : 0));
  bytes.push_back(static_cast<char>(header.ack));
  AppendBigEndian(bytes, header.received, 2);
  bytes.push_back(static_cast<char>(header.hasNak ? header.nak : 0));
  // Covers the six bytes appended so far, so the order and number of the fields above must match
  // kCheckedHeader and ReadHeader.
  AppendBigEndian(bytes, HeaderCheck(bytes), 2);
  return bytes;
}

// The header of `frame` if its check holds and its reserved bits are clear.
bool ReadHeader(std::string_view frame, FrameHeader& header) {
  if (frame.size() < kHeaderSize) return false;
  if (ReadBigEndian(frame, kCheckedHeader, 2) != HeaderCheck(frame.substr(0, kCheckedHeader))) return false;
  const auto flags = static_cast<std::uint8_t>(frame[0]);
  if ((flags & ~kKnownFlags) != 0) return false;
  header.hasData = (flags & kFlagData) != 0;
  if (!header.hasData && (flags & kFlagChannel1) != 0) return false;
  header.channel = Channel{(flags & kFlagChannel1) != 0 ? std::uint8_t{1} : std::uint8_t{0}};
  header.hasNak = (flags & kFlagNak) != 0;
  header.seq = static_cast<std::uint8_t>(frame[1]);
  header.ack = static_cast<std::uint8_t>(frame[2]);
  header.received = static_cast<std::uint16_t>(ReadBigEndian(frame, 3, 2));
  header.nak = static_cast<std::uint8_t>(frame[5]);
  return true;
}

// Its eight bytes are as many as HeaderBytes makes, so the length alone does not tell a report
// from a bare header; the flag byte and the CRC-32 do.
bool IsDamageReport(std::string_view frame) {
  return frame.size() == kReportSize && frame[0] == kReportFlags &&
         ReadBigEndian(frame, kReportSize - kFrameCheckSize, kFrameCheckSize) == Crc32(frame.substr(0, kReportSize - kFrameCheckSize));
}

// A data frame whose stuffing does not hold together has lost or gained a character after its header,
// most likely, or has a code byte damaged: when the header still unstuffs and checks, it is to be
// believed, and the frame asked for again at once (or put right by a repair, if only a code byte).
DecodedFrame OfBrokenStuffing(std::string_view stuffed) {
  DecodedFrame decoded;
  // Only the header's part has to unstuff, so damage further on does no harm here. A bare header
  // is not rescued: it has no data to ask for again.
  if (ReadHeader(CobsDecodePrefix(stuffed, kHeaderSize), decoded.header) && decoded.header.hasData) {
    decoded.status = DecodedFrame::Status::Damaged;
    decoded.slipped = true;
  }
  return decoded;
}

std::optional<RepairParity> ReadRepair(std::string_view frame) {
  if (frame.size() < kRepairHead + kFrameCheckSize || frame[0] != kRepairFlags) return std::nullopt;
  const std::string_view checked = frame.substr(0, frame.size() - kFrameCheckSize);
  if (ReadBigEndian(frame, checked.size(), kFrameCheckSize) != Crc32(checked)) return std::nullopt;
  RepairParity repair{.seq = static_cast<std::uint8_t>(frame[1]),
                      .parity = static_cast<unsigned char>(frame[2]),
                      .stuffed = static_cast<std::size_t>(ReadBigEndian(frame, 3, 2)),
                      .characters = std::string(checked.substr(kRepairHead))};
  // Parity and length are checked before the codewords are counted from them. The characters must
  // then fit that layout exactly: 3 codewords with 16 parity characters each need 48.
  if (!ReedSolomon::ValidParity(repair.parity) || repair.stuffed == 0) return std::nullopt;
  if (repair.characters.size() != InterleavedCodewords(repair.stuffed, repair.parity) * repair.parity) return std::nullopt;
  return repair;
}

// The CRC-32 runs over header and payload together, so a payload does not pass under another
// frame's header. Without data the payload is ignored and the header's own check is the only one.
std::string FrameBody(const FrameHeader& header, std::string_view payload) {
  std::string body = HeaderBytes(header);
  if (header.hasData) {
    body.append(payload);
    AppendBigEndian(body, Crc32(body), kFrameCheckSize);
  }
  return body;
}

// Parity is made over the stuffed characters, not the body, so the receiver can spend it before
// unstuffing, while a damaged code byte can still be put right.
void StuffAndDelimit(std::string_view body, std::size_t lineParity, std::string& out) {
  if (lineParity > 0) {
    std::string stuffed;
    CobsEncode(body, stuffed);
    ProtectFrame(stuffed, lineParity, out);
  } else {
    CobsEncode(body, out);
  }
  out.push_back(kFrameDelimiter);
}

DecodedFrame DecodeStuffed(std::string_view stuffed, std::size_t maxPayload) {
  DecodedFrame decoded;
  std::optional<std::string> frame = CobsDecode(stuffed);
  if (!frame) return OfBrokenStuffing(stuffed);
  if (std::optional<RepairParity> repair = ReadRepair(*frame)) {
    decoded.status = DecodedFrame::Status::Repair;
    decoded.repair = std::move(*repair);
    return decoded;
  }
  if (IsDamageReport(*frame)) {
    decoded.status = DecodedFrame::Status::Report;
    // Undoes EncodeDamageReport's scaling: 4,194,304 over 2^24 is a share of 0.25.
    decoded.reportedDamage = static_cast<double>(ReadBigEndian(*frame, 1, kReportShareBytes)) / kReportScale;
    return decoded;
  }
  const bool headerChecks = ReadHeader(*frame, decoded.header);
  if (headerChecks && !decoded.header.hasData) {
    // A header without data must be the whole frame; bytes after it keep the frame from being
    // Good.
    if (frame->size() == kHeaderSize) decoded.status = DecodedFrame::Status::Good;
    return decoded;
  }
  // A data frame: its CRC-32 only tells whether it is whole; it is never spent on putting bits right.
  const std::size_t overhead = kHeaderSize + kFrameCheckSize;
  // At least one payload byte is required, so a data header with an empty payload ends as Damaged
  // below, and so does one with more than maxPayload.
  const bool plausible = frame->size() > overhead && frame->size() - overhead <= maxPayload;
  // On a frame shorter than the check the subtraction wraps and substr takes all there is;
  // plausible is false then, so the comparison below does not read past the end.
  const std::string_view checked = std::string_view(*frame).substr(0, frame->size() - kFrameCheckSize);
  if (plausible && headerChecks && ReadBigEndian(*frame, checked.size(), kFrameCheckSize) == Crc32(checked)) {
    decoded.status = DecodedFrame::Status::Good;
    decoded.payload.assign(*frame, kHeaderSize, frame->size() - overhead);
  } else if (headerChecks) {
    decoded.status = DecodedFrame::Status::Damaged;
  }
  return decoded;
}

}  // namespace

// Counts the stuffing at its worst, so a real frame may be shorter. A payload of 100 makes a body
// of 112, with 8 bytes of header and 4 of CRC-32, before stuffing; the final 1 is the delimiter.
std::size_t EncodedFrameSize(std::size_t payload, std::size_t parity) {
  const std::size_t body = kHeaderSize + (payload > 0 ? payload + kFrameCheckSize : 0);
  const std::size_t stuffed = CobsMaxEncodedSize(body);
  return (parity > 0 ? LayoutFor(stuffed, parity).lineCharacters : stuffed) + 1;
}

// A header without data goes without parity whatever the caller asks, because DecodeAsMarked drops
// a protected one as the wrong kind.
void EncodeFrame(const FrameHeader& header, std::string_view payload, std::string& out, std::size_t parity) {
  StuffAndDelimit(FrameBody(header, payload), header.hasData ? parity : 0, out);
}

// The same characters that EncodeFrame stuffs, before parity and delimiter. For a repair the
// header must be the one the frame was sent with, ack and nak included, or the parity belongs to
// other characters.
std::string StuffedFrame(const FrameHeader& header, std::string_view payload) {
  std::string stuffed;
  CobsEncode(FrameBody(header, payload), stuffed);
  return stuffed;
}

// Two parities are at work: `parity` is made over the earlier frame and travels as this body's
// content, while `lineParity` protects the repair itself on its way.
void EncodeRepair(std::uint8_t seq, std::string_view stuffed, std::size_t parity, std::size_t lineParity,
                  std::string& out) {
  std::string body{kRepairFlags, static_cast<char>(seq), static_cast<char>(parity)};
  // Two bytes can state no more than 65,535, so a longer length is capped.
  AppendBigEndian(body, std::min(stuffed.size(), kLongestRepaired), 2);
  body.append(InterleavedParity(stuffed, parity));
  AppendBigEndian(body, Crc32(body), kFrameCheckSize);
  StuffAndDelimit(body, lineParity, out);
}

// Gives up as soon as one codeword is beyond the parity. The repair's seq is not compared here, so
// the caller must pair it with the right held frame, and the CRC-32 is left to the decoding that
// follows.
std::optional<std::string> ApplyRepair(std::string held, const RepairParity& repair) {
  if (held.size() != repair.stuffed) {
    // A frame without parity that lost or doubled a character: its slip is searched for as a
    // protected frame's is, against the repair's parity.
    std::optional<Unprotected> putRight =
        PutStuffedSlipRight(held, repair.characters, LayoutFor(repair.stuffed, repair.parity));
    if (!putRight || putRight->uncorrectable > 0) return std::nullopt;
    return std::move(putRight->stuffed);
  }
  if (CorrectInterleaved(held, repair.characters, repair.parity).uncorrectable > 0) return std::nullopt;
  return held;
}

void EncodeDamageReport(double damagedShare, std::string& out) {
  std::string body(1, kReportFlags);
  // A share of 1 would scale to 16,777,216, one more than three bytes hold, so it goes as
  // 16,777,215.
  const double scaled = std::clamp(damagedShare * kReportScale, 0.0, kReportScale - 1);
  AppendBigEndian(body, static_cast<std::uint64_t>(scaled), kReportShareBytes);
  AppendBigEndian(body, Crc32(body), kFrameCheckSize);
  CobsEncode(body, out);
  out.push_back(kFrameDelimiter);
}

DecodedFrame DecodeFrame(std::string_view stuffed, std::size_t maxPayload) {
  DecodedFrame decoded = DecodeStuffed(stuffed, maxPayload);
  // ApplyRepair works on the characters as they came, before unstuffing. Unreadable frames keep
  // them too, since a repair asks nothing of the held frame's own header.
  if (decoded.status == DecodedFrame::Status::Damaged || decoded.status == DecodedFrame::Status::Unreadable)
    decoded.stuffed = stuffed;
  return decoded;
}

namespace {

// Reads the collection by its mark: as a stuffed frame below 80, else with the parity it names.
DecodedFrame DecodeAsMarked(std::string_view collected, std::size_t maxPayload) {
  if (!LooksProtected(collected)) return DecodeFrame(collected, maxPayload);
  const std::optional<std::size_t> parity = MarkedParity(collected);
  // With no valid parity in the mark, DecodeLineFrame goes on to try the mark put right.
  if (!parity) return {};
  const std::optional<ProtectedLayout> stated = StatedLayout(collected);
  const std::optional<Unprotected> inside = UnprotectFrame(collected);
  // Of a frame that no reading puts right only the header can be believed, if it checks.
  const std::size_t arrived = collected.size() - kProtectedHead;
  // Cut at the stated length, so that the parity behind the frame is not unstuffed with it; with
  // no length stated, everything after the head is tried.
  const std::string_view asArrived = collected.substr(kProtectedHead, stated ? std::min(stated->stuffed, arrived) : arrived);
  DecodedFrame decoded = DecodeFrame(inside ? std::string_view(inside->stuffed) : asArrived, maxPayload);
  // Only data frames and repairs go with parity, and the CRC-32 judges only what the parity put
  // right whole.
  const bool repair = decoded.status == DecodedFrame::Status::Repair;
  const bool wrongKind = decoded.status == DecodedFrame::Status::Report || (!repair && !decoded.header.hasData);
  // Even a frame that decoded as Good is lowered to Damaged when a codeword stayed uncorrectable
  // or no reading was found. A repair in that state, or a wrong kind, is dropped, header and all.
  if (decoded.status != DecodedFrame::Status::Unreadable && (wrongKind || !inside || inside->uncorrectable > 0)) {
    const FrameHeader header = decoded.header;
    decoded = {};
    if (!wrongKind && !repair) {
      decoded.status = DecodedFrame::Status::Damaged;
      decoded.header = header;
      decoded.stuffed = inside ? inside->stuffed : std::string(asArrived);
    }
  }
  const bool misstated = !stated || stated->lineCharacters != collected.size();
  decoded.parity = *parity;
  decoded.codewords = inside ? inside->codewords : (stated ? stated->codewords : 0);
  decoded.corrected = inside ? inside->corrected : 0;
  // Without a reading every stated codeword counts as lost: 4 stated give 0 corrected and 4
  // uncorrectable.
  decoded.uncorrectable = inside ? inside->uncorrectable : decoded.codewords;
  decoded.headDamaged = inside && inside->reading == FrameReading::OwnLength && decoded.status == DecodedFrame::Status::Good;
  // Replaces what DecodeFrame set. A head that states 120 characters where 119 were collected
  // means a slip, unless the frame came out Good by the OwnLength reading: then the head was at
  // fault.
  decoded.slipped = misstated && !decoded.headDamaged;
  return decoded;
}

}  // namespace

DecodedFrame DecodeLineFrame(std::string_view collected, std::size_t maxPayload) {
  const DecodedFrame decoded = DecodeAsMarked(collected, maxPayload);
  // A header that checked, or a frame with a mark of valid parity, has been judged already.
  if (decoded.status != DecodedFrame::Status::Unreadable || MarkedParity(collected)) return decoded;
  DecodedFrame putRight = DecodeWithMarkPutRight(collected, maxPayload);
  // When the second try fails too, the first result is returned, because it may hold the stuffed
  // characters that a repair needs.
  return putRight.status == DecodedFrame::Status::Unreadable ? decoded : putRight;
}

DecodedFrame DecodeWithMarkPutRight(std::string_view collected, std::size_t maxPayload) {
  const std::optional<std::string> marked = WithMarkPutRight(collected);
  if (!marked) return {};
  DecodedFrame decoded = DecodeAsMarked(*marked, maxPayload);
  // Set over DecodeAsMarked's own finding, which saw the mark already mended. Only a Good frame
  // shows that the mark was what was damaged; a Repair or Damaged result leaves this false.
  decoded.headDamaged = decoded.status == DecodedFrame::Status::Good;
  return decoded;
}
