#include "fast/protected_frame.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fast/frame_codec.h"
#include "fast/slip_repair.h"
#include "tests/fast/damaged_frames.h"
#include "tests/fast/hex_bytes.h"
#include "tests/fast/random_bytes.h"

namespace {

using Status = DecodedFrame::Status;
using namespace std::string_literals;

const FrameHeader kData{.hasData = true, .channel = Channel{1}, .seq = 7, .ack = 3, .received = 0x0005};

// The characters between the delimiters.
std::string Collected(std::string_view payload, std::size_t parity, const FrameHeader& header = kData) {
  std::string out;
  EncodeFrame(header, payload, out, parity);
  out.pop_back();
  return out;
}

struct Protected {
  std::size_t parity;
  std::string payload;
};

void PrintTo(const Protected& p, std::ostream* out) { *out << p.parity << " parity, " << p.payload.size() << " bytes"; }

class ProtectedFrame : public ::testing::TestWithParam<Protected> {};

TEST_P(ProtectedFrame, DecodesToWhatWasEncoded) {
  const std::string collected = Collected(GetParam().payload, GetParam().parity);
  EXPECT_EQ(collected.find(kFrameDelimiter), std::string::npos);
  EXPECT_LE(collected.size() + 1, EncodedFrameSize(GetParam().payload.size(), GetParam().parity));
  const DecodedFrame decoded = DecodeLineFrame(collected, kMaxFramePayload);
  ASSERT_EQ(decoded.status, Status::Good);
  EXPECT_EQ(decoded.header, kData);
  EXPECT_EQ(decoded.payload, GetParam().payload);
  EXPECT_EQ(decoded.parity, GetParam().parity);
  EXPECT_EQ(decoded.corrected, 0u);
}

// Damage of up to half the parity in every codeword, and a burst as long as there are codewords,
// is put right; characters damaged into zeros are the delimiter's business, not the parity's.
TEST_P(ProtectedFrame, PutsRightHalfItsParityInEveryCodewordAndABurstAcrossThem) {
  const std::string collected = Collected(GetParam().payload, GetParam().parity);
  const ProtectedLayout layout = *StatedLayout(collected);
  ASSERT_EQ(layout.lineCharacters, collected.size());
  std::mt19937_64 random(GetParam().parity + GetParam().payload.size());
  const auto damage = [&](std::string& frame, std::size_t at) {
    do frame[at] = static_cast<char>(random() & 0xFF);
    while (frame[at] == '\0' || frame[at] == collected[at]);
  };
  std::string scattered = collected;
  // Per codeword, its first few stuffed characters: i, i + m, i + 2m, ...
  for (std::size_t i = 0; i < layout.codewords; ++i)
    for (std::size_t j = 0; j < GetParam().parity / 2 && i + j * layout.codewords < layout.stuffed; ++j)
      damage(scattered, kProtectedHead + i + j * layout.codewords);
  std::string burst = collected;
  for (std::size_t k = 0; k < layout.codewords; ++k) damage(burst, collected.size() - 1 - k);
  for (const std::string& damaged : {scattered, burst}) {
    const DecodedFrame decoded = DecodeLineFrame(damaged, kMaxFramePayload);
    ASSERT_EQ(decoded.status, Status::Good);
    EXPECT_EQ(decoded.payload, GetParam().payload);
    EXPECT_GT(decoded.corrected, 0u);
    EXPECT_EQ(decoded.uncorrectable, 0u);
  }
}

// A character lost or doubled shifts everything after it out of its codeword: the reader finds where
// it was among the stuffed characters or the parity and puts it right, in a frame short enough to
// search; in any frame, a last character doubled stands for the delimiter. In the head, or a
// character lost in a frame not searched, the slip costs the frame; it is never taken wrong.
TEST_P(ProtectedFrame, ASlipIsPutRightWithinTheSearchOrRefused) {
  const std::string collected = Collected(GetParam().payload, GetParam().parity);
  const ProtectedLayout layout = *StatedLayout(collected);
  const bool searched = SlipSearched(layout);
  const std::size_t parityAt = kProtectedHead + layout.stuffed;
  const std::size_t last = collected.size() - 1;
  for (const std::size_t at : {std::size_t{1}, kProtectedHead, parityAt / 2, parityAt - 1, parityAt + 1, last}) {
    std::string lost = collected;
    lost.erase(at, 1);
    std::string doubled = collected;
    doubled.insert(at, 1, collected[at]);
    for (const bool isLost : {true, false}) {
      const DecodedFrame decoded = DecodeLineFrame(isLost ? lost : doubled, kMaxFramePayload);
      if (decoded.status == Status::Good) {
        EXPECT_EQ(decoded.payload, GetParam().payload) << at;
      }
      const bool good = decoded.status == Status::Good;
      // Unsearched, the frame as stated may still put right one doubled parity character.
      const bool mayBeGood = at >= kProtectedHead && (searched || !isLost);
      const bool mustBeGood = at >= kProtectedHead && (searched || (!isLost && at == last));
      EXPECT_TRUE(mayBeGood || !good) << at;
      EXPECT_TRUE(good || !mustBeGood) << at;
      EXPECT_TRUE(decoded.slipped || at < kProtectedHead) << at;
    }
  }
}

// A damaged length in the head no longer misplaces the parity: the frame is read at its own length.
TEST_P(ProtectedFrame, ADamagedLengthIsReadAtTheFramesOwnLength) {
  const std::string collected = Collected(GetParam().payload, GetParam().parity);
  for (const std::size_t at : {std::size_t{0}, std::size_t{2}}) {
    std::string damaged = collected;
    damaged[at] = static_cast<char>(damaged[at] ^ 0x50);
    const DecodedFrame decoded = DecodeLineFrame(damaged, kMaxFramePayload);
    ASSERT_EQ(decoded.status, Status::Good) << at;
    EXPECT_EQ(decoded.payload, GetParam().payload);
    EXPECT_TRUE(decoded.headDamaged);
  }
}

// A mark that lost bit 7 reads as a frame without parity, and one beyond 2 to 64 names no parity:
// the one mark a bit away that states the frame's length puts it right.
TEST_P(ProtectedFrame, AMarkThatNamesNoParityIsPutRight) {
  const std::string collected = Collected(GetParam().payload, GetParam().parity);
  for (int bit = 0; bit < 8; ++bit) {
    std::string damaged = collected;
    damaged[1] = static_cast<char>(damaged[1] ^ (1 << bit));
    if (MarkedParity(damaged)) continue;  // another parity: read for its header, and repaired
    const DecodedFrame decoded = DecodeLineFrame(damaged, kMaxFramePayload);
    ASSERT_EQ(decoded.status, Status::Good) << bit;
    EXPECT_EQ(decoded.payload, GetParam().payload);
    EXPECT_TRUE(decoded.headDamaged);
  }
}

INSTANTIATE_TEST_SUITE_P(Kinds, ProtectedFrame,
                         ::testing::Values(Protected{2, "x"}, Protected{6, RandomBytes(100, 1)}, Protected{20, RandomBytes(2048, 2)},
                                           Protected{64, std::string(kMaxFramePayload, '\0')}, Protected{8, RandomBytes(4096, 3)}));

// The second character tells the two kinds apart: a frame without parity never has a mark there.
TEST(ProtectedFrame, NoFrameWithoutParityLooksProtected) {
  for (int flags = 0; flags < 8; ++flags) {
    const FrameHeader header{.hasData = (flags & 1) != 0,
                             .channel = Channel{static_cast<std::uint8_t>((flags & 1) != 0 ? (flags >> 2) & 1 : 0)},
                             .hasNak = (flags & 2) != 0,
                             .seq = 0,
                             .ack = 0,
                             .received = 0,
                             .nak = 0};
    for (const std::string& payload : {"\0"s, RandomBytes(300, 4), std::string(300, '\xFF')}) {
      std::string plain;
      EncodeFrame(header, header.hasData ? payload : "", plain);
      EXPECT_FALSE(LooksProtected(plain)) << flags;
    }
  }
  std::string report;
  EncodeDamageReport(0.01, report);
  EXPECT_FALSE(LooksProtected(report));
}

// A few thousand of the damaged frames that bench/undetected_damage_bench counts in millions: none
// is taken unless it is what was sent, and the parity puts right those within its reach.
TEST(ProtectedFrame, ADamagedFrameIsPutRightOrRefusedNeverTakenWrong) {
  const FrameDamage cases[] = {{.parity = 0, .payload = 64, .garbledShare = 0.02, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = false},
                               {.parity = 2, .payload = 200, .garbledShare = 0.02, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = false},
                               {.parity = 20, .payload = 2048, .garbledShare = 0.01, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = false},
                               {.parity = 4, .payload = 100, .garbledShare = 0, .burst = 12, .slip = false, .head = false, .repairParity = 0, .mark = false},
                               {.parity = 6, .payload = 500, .garbledShare = 0, .burst = 0, .slip = true, .head = false, .repairParity = 0, .mark = false},
                               {.parity = 2, .payload = 300, .garbledShare = 0.005, .burst = 0, .slip = true, .head = false, .repairParity = 0, .mark = false},
                               {.parity = 4, .payload = 200, .garbledShare = 0.01, .burst = 0, .slip = false, .head = true, .repairParity = 0, .mark = false},
                               {.parity = 0, .payload = 2048, .garbledShare = 3e-3, .burst = 0, .slip = false, .head = false, .repairParity = 4, .mark = false},
                               {.parity = 0, .payload = 1024, .garbledShare = 0, .burst = 0, .slip = true, .head = false, .repairParity = 4, .mark = false},
                               {.parity = 4, .payload = 200, .garbledShare = 0.005, .burst = 0, .slip = false, .head = false, .repairParity = 0, .mark = true}};
  for (const FrameDamage& damage : cases) {
    // Putting a slip right searches the frame: fewer of those.
    const DamageTally tally = DamageFrames(damage, damage.slip ? 200 : 2000, damage.parity + 1);
    EXPECT_EQ(tally.acceptedWrong, 0u) << damage.parity;
    EXPECT_EQ(tally.putRight + tally.refused, tally.damaged);
    if (damage.parity == 20 || (damage.slip && damage.garbledShare == 0)) {
      EXPECT_GT(tally.putRight, tally.damaged * 9 / 10);
    }
    if (damage.repairParity > 0) {
      EXPECT_GT(tally.putRight, tally.damaged / 2);
    }
    // A mark that lost bit 7, one flip in 8, is read put right, and so are some others.
    if (damage.mark) {
      EXPECT_GT(tally.putRight, tally.damaged / 8);
    }
  }
}

// The worked example of the protocol document: "Hi" at the start of the chat stream, with 4 parity
// symbols, worked out by hand from the generator (x − α)(x − α²)(x − α³)(x − α⁴).
TEST(ProtectedFrame, WorkedExample) {
  const std::string collected = Collected("\x00\x00\x00\x00\x03\x00\x02Hi"s, 4, {.hasData = true, .channel = Channel{0}, .seq = 2, .ack = 5});
  EXPECT_EQ(Hex(collected), "01 82 17 04 01 02 05 01 01 03 d1 54 01 01 01 02 03 08 02 48 69 cc aa 02 10 01 fc 15 c7 9c");
  // Its length damaged, a character lost, and its mark damaged.
  std::string damagedLength = collected;
  damagedLength[2] = '\x57';
  std::string lost = collected;
  lost.erase(6, 1);
  std::string damagedMark = collected;
  damagedMark[1] = '\x02';
  for (const std::string& damaged : {damagedLength, lost, damagedMark}) {
    const DecodedFrame decoded = DecodeLineFrame(damaged, kMaxFramePayload);
    EXPECT_EQ(decoded.status, Status::Good);
    EXPECT_EQ(decoded.corrected, 0u);
  }
}

}  // namespace
