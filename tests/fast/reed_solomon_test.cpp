/*
 * Encodes seeded random data, damages data and parity in place, and checks what the decoder makes
 * of it. The parameterised test stays within half the parity, where every codeword must come back
 * exactly. The last test goes beyond that, where a refusal is the usual result and a wrong
 * correction must stay rare.
 */
#include "fast/reed_solomon.h"

#include <gtest/gtest.h>

#include <random>
#include <string>

#include "tests/fast/random_bytes.h"

namespace {

struct Code {
  std::size_t parity;
  std::size_t data;
};

void PrintTo(const Code& c, std::ostream* out) { *out << c.parity << " parity, " << c.data << " data"; }

class ReedSolomonCode : public ::testing::TestWithParam<Code> {};

// Any half of the parity's count of damaged symbols, anywhere in data or parity, is put right.
TEST_P(ReedSolomonCode, PutsRightUpToHalfItsParityAnywhere) {
  const ReedSolomon& coder = ReedSolomonFor(GetParam().parity);
  // A fixed seed for each parity length makes a failing trial repeatable.
  std::mt19937_64 random(GetParam().parity);
  for (int trial = 0; trial < 200; ++trial) {
    const std::string data = RandomBytes(GetParam().data, random());
    std::string parity;
    coder.AppendParity(data, parity);
    ASSERT_EQ(parity.size(), GetParam().parity);
    std::string damagedData = data;
    std::string damagedParity = parity;
    // From 1 to half the parity: 1 to 10 errors for a parity of 20.
    const std::size_t errors = 1 + random() % (GetParam().parity / 2);
    for (std::size_t e = 0; e < errors; ++e) {
      const std::size_t at = random() % (data.size() + parity.size());
      std::string& in = at < data.size() ? damagedData : damagedParity;
      const std::size_t where = at < data.size() ? at : at - data.size();
      // The mask is 1 to 255, never 0, so each hit changes its symbol.
      in[where] = static_cast<char>(in[where] ^ static_cast<char>(1 + random() % 255));
    }
    const std::optional<std::size_t> corrected = coder.Correct(damagedData, damagedParity);
    ASSERT_TRUE(corrected);
    // Positions may be drawn twice, so fewer symbols than hits can be wrong.
    EXPECT_LE(*corrected, errors);
    ASSERT_EQ(damagedData, data);
    ASSERT_EQ(damagedParity, parity);
  }
}

// Parity and data together reach 255 symbols in three cases; 2 + 1 and 8 + 40 are shortened
// codewords.
INSTANTIATE_TEST_SUITE_P(Lengths, ReedSolomonCode,
                         ::testing::Values(Code{2, 1}, Code{2, 253}, Code{8, 40}, Code{20, 235}, Code{64, 191}));

TEST(ReedSolomon, MoreDamageThanItsParityIsNotPassedAsPutRight) {
  const ReedSolomon& coder = ReedSolomonFor(4);
  int passed = 0;
  for (std::uint64_t seed = 1; seed <= 300; ++seed) {
    const std::string data = RandomBytes(20, seed);
    std::string parity;
    coder.AppendParity(data, parity);
    std::string damaged = data;
    // Four distinct symbols are hit, while a parity of 4 can put only two right.
    for (std::size_t at : {0u, 7u, 13u, 19u}) damaged[at] = static_cast<char>(damaged[at] ^ 0x5A);
    std::string damagedParity = parity;
    const std::optional<std::size_t> corrected = coder.Correct(damaged, damagedParity);
    // A short codeword's fits mostly fall among its unsent zeros, which tells the damage apart.
    if (corrected) {
      ++passed;
      EXPECT_NE(damaged, data);
    }
  }
  EXPECT_LT(passed, 10);
}

}  // namespace
