/*
 * Pins the character form of single packets: bytes as two hex digits, the size header and the
 * close notice. The size and close decoders take the payload alone, without the leading kind
 * character. Sizes are encoded first and the result is decoded again, so one table holds both
 * directions to the same characters. Short or malformed input has to give a defined value, zero
 * digits or no slot.
 */
#include "exchange/packet.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(ByteToHex, GivesTwoUppercaseDigitsHighNibbleFirst) {
  EXPECT_EQ(ByteToHex(0), "00");
  EXPECT_EQ(ByteToHex(10), "0A");
  EXPECT_EQ(ByteToHex(171), "AB");
  EXPECT_EQ(ByteToHex(255), "FF");
}

TEST(HexToByte, InvertsByteToHexForEveryByte) {
  for (int b = 0; b < 256; ++b) EXPECT_EQ(HexToByte(ByteToHex(static_cast<std::uint8_t>(b))), b);
  EXPECT_EQ(HexToByte("0F"), 15);
  EXPECT_EQ(HexToByte("0C"), 12);
}

TEST(HexToByte, CountsNonHexAndMissingDigitsAsZero) {
  struct Case {
    std::string_view digits;
    int byte;
  };
  // Each digit counts on its own: "aF" is 0 * 16 + 15 = 15, and a lone "7" fills the high nibble,
  // giving 0x70.
  for (const Case& c : {Case{"ff", 0}, Case{"aF", 15}, Case{"G1", 1}, Case{"1 ", 16},
                        Case{"\xFF\x80", 0}, Case{"7", 0x70}, Case{"", 0}}) {
    EXPECT_EQ(HexToByte(c.digits), c.byte) << c.digits;
  }
}

TEST(SizeHeader, EncodesAndDecodes) {
  struct Case {
    std::uint64_t size;
    std::string_view packet;
    std::int32_t decoded;
  };
  const std::uint64_t m = kSizeHeaderModulus;
  // The header has seven hex digits, so sizes wrap at 2^28: 5 * m + 7 goes out as 7, and the
  // largest 64-bit value as m - 1.
  for (const Case& c : {Case{0, "90000000", 0}, Case{1'000'000, "900F4240", 1'000'000},
                        Case{20'000'000, "91312D00", 20'000'000}, Case{m, "90000000", 0},
                        Case{m - 1, "9FFFFFFF", static_cast<std::int32_t>(m - 1)},
                        Case{5 * m + 7, "90000007", 7}, Case{~std::uint64_t{0}, "9FFFFFFF",
                                                                static_cast<std::int32_t>(m - 1)}}) {
    const std::string packet = EncodeSizeHeader(c.size);
    EXPECT_EQ(packet, c.packet) << c.size;
    // The substr drops the leading '9', which is the packet's kind and not a digit of the size.
    EXPECT_EQ(DecodeSizeHeader(std::string_view(packet).substr(1)), c.decoded) << c.size;
  }
}

TEST(SizeHeader, DecodesOnlyTheFirstSevenDigitsAndSurvivesHostilePayloads) {
  EXPECT_EQ(DecodeSizeHeader("00F4240FFFF"), 1'000'000);
  EXPECT_EQ(DecodeSizeHeader(""), 0);
  EXPECT_EQ(DecodeSizeHeader("F"), 0xF000000);   // missing digits count as 0
  EXPECT_EQ(DecodeSizeHeader("00f4240"), 0x0004240);  // lowercase is not hex
  EXPECT_EQ(DecodeSizeHeader("\xFF\xFF\xFF\xFF\xFF\xFF\xFF"), 0);
}

// A file of 2^28 + 1000 bytes is announced as 1000: received whole, it matches its announcement.
TEST(SizeHeader, ACountMatchesItsAnnouncementModuloTheHeadersRange) {
  constexpr auto m = static_cast<std::int64_t>(kSizeHeaderModulus);
  struct Case {
    std::int64_t count, announced;
    bool matches;
  };
  for (const Case& c : {Case{1000, 1000, true}, Case{m + 1000, 1000, true}, Case{m + 999, 1000, false},
                        Case{999, 1000, false}, Case{1001, 1000, false}, Case{m, 0, true}, Case{0, 0, true}}) {
    EXPECT_EQ(MatchesAnnouncedSize(c.count, c.announced), c.matches) << c.count << " " << c.announced;
  }
}

TEST(CloseNotice, NamesSlotsOneToThreeOnTheWire) {
  EXPECT_EQ(CloseNoticePacket(0), "51");
  EXPECT_EQ(CloseNoticePacket(2), "53");
  struct Case {
    std::string_view payload;
    std::optional<int> slot;
  };
  // The wire digit is the slot plus one, so "0" and "4" fall outside slots 0 to 2, and "12" is
  // refused for its length instead of being read as slot 0.
  for (const Case& c : {Case{"1", 0}, Case{"3", 2}, Case{"0", std::nullopt}, Case{"4", std::nullopt},
                        Case{"", std::nullopt}, Case{"12", std::nullopt}, Case{"x", std::nullopt}}) {
    EXPECT_EQ(DecodeCloseNotice(c.payload), c.slot) << c.payload;
  }
}
