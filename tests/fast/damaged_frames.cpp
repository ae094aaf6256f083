#include "tests/fast/damaged_frames.h"

#include <random>
#include <string>

#include "fast/frame_codec.h"

namespace {

class Damager {
 public:
  Damager(const FrameDamage& damage, std::uint64_t seed) : damage_(damage), random_(seed) {}

  // The characters between the delimiters as they arrive; a zero would end the frame early, so
  // garbling never makes one (a delimiter made or lost is the reader's business).
  std::string Damage(std::string frame) {
    std::geometric_distribution<std::size_t> gap(damage_.garbledShare > 0 ? damage_.garbledShare : 1);
    if (damage_.garbledShare > 0)
      for (std::size_t at = gap(random_); at < frame.size(); at += 1 + gap(random_)) Garble(frame[at]);
    if (damage_.burst > 0) {
      const std::size_t from = random_() % frame.size();
      for (std::size_t at = from; at < frame.size() && at < from + damage_.burst; ++at) Garble(frame[at]);
    }
    if (damage_.head) Garble(frame[random_() % 2 == 0 ? 0 : 2]);
    // A mark is 81 to A0: with any one bit flipped it is never the delimiter.
    if (damage_.mark) frame[1] = static_cast<char>(frame[1] ^ (1 << (random_() % 8)));
    if (damage_.slip) {
      const std::size_t at = random_() % frame.size();
      if (random_() % 2 == 0)
        frame.erase(at, 1);
      else
        frame.insert(at, 1, frame[at]);
    }
    return frame;
  }

  std::string Bytes(std::size_t size) {
    std::string bytes(size, '\0');
    for (char& c : bytes) c = static_cast<char>(random_() & 0xFF);
    return bytes;
  }

  std::uint8_t Byte() { return static_cast<std::uint8_t>(random_() & 0xFF); }

 private:
  void Garble(char& c) {
    char garbled = c;
    while (garbled == c || garbled == '\0') garbled = static_cast<char>(random_() & 0xFF);
    c = garbled;
  }

  FrameDamage damage_;
  std::mt19937_64 random_;
};

// The damaged frame as the sender's repair, which arrives whole, puts it right; or as it was.
DecodedFrame Repaired(const FrameHeader& header, std::string_view payload, const std::string& held, std::size_t parity) {
  std::string line;
  EncodeRepair(header.seq, StuffedFrame(header, payload), parity, 0, line);
  line.pop_back();
  const DecodedFrame repair = DecodeLineFrame(line, kMaxFramePayload);
  DecodedFrame refused;
  refused.status = DecodedFrame::Status::Damaged;
  refused.header = header;
  refused.parity = parity;
  const std::optional<std::string> whole = ApplyRepair(held, repair.repair);
  if (!whole) {
    refused.uncorrectable = 1;
    return refused;
  }
  const DecodedFrame repaired = DecodeFrame(*whole, kMaxFramePayload);
  return repaired.status == DecodedFrame::Status::Good ? repaired : refused;
}

}  // namespace

DamageTally DamageFrames(const FrameDamage& damage, std::uint64_t frames, std::uint64_t seed) {
  Damager damager(damage, seed);
  DamageTally tally;
  while (tally.damaged < frames) {
    const FrameHeader header{.hasData = true,
                             .channel = Channel{static_cast<std::uint8_t>(damager.Byte() & 1)},
                             .hasNak = false,
                             .seq = damager.Byte(),
                             .ack = damager.Byte(),
                             .received = damager.Byte(),
                             .nak = 0};
    const std::string payload = damager.Bytes(damage.payload);
    std::string sent;
    EncodeFrame(header, payload, sent, damage.parity);
    sent.pop_back();
    const std::string arrived = damager.Damage(sent);
    if (arrived == sent) continue;
    ++tally.damaged;
    DecodedFrame decoded = DecodeLineFrame(arrived, kMaxFramePayload);
    // An unreadable frame is held too where the receiver can tell which it was.
    const bool held = decoded.status == DecodedFrame::Status::Damaged || decoded.status == DecodedFrame::Status::Unreadable;
    if (damage.repairParity > 0 && held) decoded = Repaired(header, payload, decoded.stuffed, damage.repairParity);
    if (decoded.status != DecodedFrame::Status::Good) {
      ++tally.refused;
      if (decoded.parity > 0 && decoded.uncorrectable == 0) ++tally.parityFooled;
    } else if (decoded.header == header && decoded.payload == payload) {
      ++tally.putRight;
    } else {
      ++tally.acceptedWrong;
    }
  }
  return tally;
}
