#include "exchange/packet_framing.h"

#include <gtest/gtest.h>

namespace {

struct FramingCase {
  const char* pending;
  std::size_t certain;  // 0: may still grow
  std::size_t quiet;    // once the line is quiet
};

class PacketFramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(PacketFramingTest, CutsWhereTheKindsLengthIsCertainAndTakesTheRestWhenQuiet) {
  const FramingCase& c = GetParam();
  EXPECT_EQ(CertainPacketLength(c.pending), c.certain) << c.pending;
  if (*c.pending != '\0') {
    EXPECT_EQ(QuietPacketLength(c.pending), c.quiet) << c.pending;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, PacketFramingTest,
    ::testing::Values(
        FramingCase{"", 0, 0},
        // Fixed lengths: whole at once, and what follows is another packet.
        FramingCase{"A", 1, 1}, FramingCase{"AA", 1, 1}, FramingCase{"41", 1, 1}, FramingCase{"1xyz", 1, 1},
        FramingCase{"5", 0, 1}, FramingCase{"52", 2, 2}, FramingCase{"52A", 2, 2},
        FramingCase{"900F424", 0, 7}, FramingCase{"900F4240", 8, 8}, FramingCase{"900F4240A", 8, 8},
        // Text chunks end at 8 characters; a shorter one may be a text's last.
        FramingCase{"0Ay", 0, 3}, FramingCase{"2Merhaba", 8, 8}, FramingCase{"2MerhabaA", 8, 8},
        FramingCase{"3/home/a4", 8, 8},
        // Data packets end at 3 bytes; a shorter one, or 8 characters, may still be one packet, and
        // the quiet line hands on all of it: its digits are never taken as packets of their own.
        FramingCase{"6AB", 0, 3}, FramingCase{"6ABCDEF", 7, 7}, FramingCase{"6A", 0, 2},
        FramingCase{"6ABA", 0, 4}, FramingCase{"6ABCDA", 0, 6}, FramingCase{"7ABCD51", 7, 7},
        FramingCase{"6ABCDEFA", 0, 8}, FramingCase{"8ABCDEF8", 0, 8}, FramingCase{"6ABCDEF4", 0, 8},
        // A ninth character cannot belong to the first packet.
        FramingCase{"6ABCDEF51", 7, 7}, FramingCase{"6ABCDEF6414243", 7, 7},
        // Anything else is a damaged packet: it takes what its sender wrote, up to 8 characters.
        FramingCase{"x", 0, 1}, FramingCase{"Zabcdefg", 8, 8}, FramingCase{"\xFF" "1", 0, 2}));

}  // namespace
