/*
 * Checks, for one received string at a time, whether MayAwaitRestOfPacket says that more bytes may
 * still belong to the packet.
 */
#include "link/packet_framing.h"

#include <gtest/gtest.h>

namespace {

struct FramingCase {
  const char* received;
  bool mayGrow;
};

class PacketFramingTest : public ::testing::TestWithParam<FramingCase> {};

TEST_P(PacketFramingTest, WaitsOnlyWhereTheKindAllowsALongerPacket) {
  EXPECT_EQ(MayAwaitRestOfPacket(GetParam().received), GetParam().mayGrow) << GetParam().received;
}

// The first character sets the length at which waiting stops: 900F424 has seven characters and may
// grow, 900F4240 has eight and may not; 52 is full at two, 6ABCDEF at seven.
INSTANTIATE_TEST_SUITE_P(
    Kinds, PacketFramingTest,
    ::testing::Values(
        FramingCase{"", false}, FramingCase{"A", false}, FramingCase{"1", false}, FramingCase{"4", false},
        FramingCase{"AA", false}, FramingCase{"41", false}, FramingCase{"x", false}, FramingCase{"a1", false},
        FramingCase{"9", true}, FramingCase{"900F424", true}, FramingCase{"900F4240", false},
        FramingCase{"5", true}, FramingCase{"52", false},
        FramingCase{"6", true}, FramingCase{"7AB", true}, FramingCase{"8ABCD", true}, FramingCase{"6ABCDEF", false},
        FramingCase{"0", true}, FramingCase{"2Merhab", true}, FramingCase{"3/home/a", false},
        FramingCase{"0Ayşe", true}));

}  // namespace
