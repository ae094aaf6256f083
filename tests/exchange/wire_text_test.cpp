#include "exchange/wire_text.h"

#include <gtest/gtest.h>

TEST(WireText, TurkishLettersTakeOneByteEachAndComeBack) {
  const std::string turkish = "çğıİöşüÇĞÖŞÜ Çağrı Öztürk: şu dosyayı İzmir'e yolla";
  const std::string wire = ToWire(turkish);
  EXPECT_EQ(wire.substr(0, 12), "\xE7\xF0\xFD\xDD\xF6\xFE\xFC\xC7\xD0\xD6\xDE\xDC");
  EXPECT_EQ(FromWire(wire), turkish);
}

TEST(WireText, CharactersOutsideTheCodePageBecomeQuestionMarks) {
  EXPECT_EQ(ToWire("a漢b😀c€"), "a?b?c\x80");
  EXPECT_EQ(ToWire("x\xC3(y"), "x?(y");   // broken sequence: only the broken part is replaced
  EXPECT_EQ(ToWire("end\xE2\x82"), "end?");  // truncated at the end
  EXPECT_EQ(ToWire(std::string_view("a\0b", 3)), std::string("a\0b", 3));
}

TEST(WireText, EveryByteDecodesToOneCharacter) {
  for (int b = 0; b < 256; ++b) {
    const std::string byte(1, static_cast<char>(b));
    const std::string text = FromWire(byte);
    ASSERT_FALSE(text.empty()) << b;
    if (ToWire(text) != byte) {
      // Only the bytes the code page leaves unassigned fail to come back, as C1 controls.
      const std::string c1{static_cast<char>(0xC2), static_cast<char>(b)};
      EXPECT_EQ(text, c1) << b;
    }
  }
}
