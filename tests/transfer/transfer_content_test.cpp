// Files cross the cable byte for byte, in both directions and side by side.
#include <gtest/gtest.h>

#include "tests/transfer/transfer_fixture.h"

namespace {

// A data packet holds at most three bytes, so these sizes cover an empty file, packets that are
// partly and exactly filled, and several packets in a row: 7 bytes go as 3, 3 and 1.
TEST_F(TransferTest, FilesOfNoneToSevenBytesArriveWholeInEitherDirection) {
  for (unsigned size = 0; size <= 7; ++size) {
    const std::string name = "kucuk-" + std::to_string(size) + ".bin";
    const std::string toB = RandomBytes(size, size), toA = RandomBytes(size, 100 + size);
    Choose(pair.a, folders.Put("a-" + name, toB));
    Choose(pair.b, folders.Put("b-" + name, toA));
    RunUntilQuiet();
    EXPECT_EQ(Content(folders.b() / ("a-" + name)), toB) << size;
    EXPECT_EQ(Content(folders.a() / ("b-" + name)), toA) << size;
    EXPECT_TRUE(Logged(
        pair.b, "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] a-" + name + " isimli dosya başarıyla kaydedildi."));
    // Both directions must have released their first slot by now, or the next size would land in
    // another slot and the SLOT1 line above would not match.
    EXPECT_FALSE(pair.a.window.bars[1].visible || pair.b.window.bars[4].visible) << size;
  }
}

TEST_F(TransferTest, OneMebibyteOfRandomBytesArrivesWholeInEitherDirection) {
  const std::string toB = RandomBytes(1 << 20, 1), toA = RandomBytes(1 << 20, 2);
  Choose(pair.a, folders.Put("buyuk-a.bin", toB));
  Choose(pair.b, folders.Put("buyuk-b.bin", toA));
  RunUntilQuiet();
  // Comparing inside EXPECT_TRUE keeps a mismatch from printing both mebibytes into the test
  // output, which EXPECT_EQ would do.
  EXPECT_TRUE(Content(folders.b() / "buyuk-a.bin") == toB);
  EXPECT_TRUE(Content(folders.a() / "buyuk-b.bin") == toA);
  // The slot's count is still readable after the download has ended.
  EXPECT_EQ(b().transferSlots().downloads[0].received.length, 1u << 20);
}

TEST_F(TransferTest, ThreeFilesEachWayAtOnceWithAChatMessageInTheMiddle) {
  std::string paths[2][3], contents[2][3];
  for (int end = 0; end < 2; ++end) {
    for (int n = 0; n < 3; ++n) {
      contents[end][n] = RandomBytes(2000 + 700 * n, 10 * end + n);
      paths[end][n] =
          folders.Put(std::string(1, "ab"[end]) + "-dosya" + std::to_string(n + 1), contents[end][n]);
      SessionEnd& sender = end == 0 ? pair.a : pair.b;
      Choose(sender, paths[end][n]);
      // Each dialog has to open before the next click, because clicks that come before the next
      // turn are merged into one dialog.
      RunUntil([&] { return sender.window.dialogTitles.size() == static_cast<std::size_t>(n + 1); });
    }
  }
  // The message may go out only once all six downloads are open together; otherwise the test could
  // pass without text and file data ever sharing the cable.
  RunUntil([&] {
    bool all = true;
    for (int n = 0; n < 3; ++n) {
      all &= a().transferSlots().downloads[n].active && b().transferSlots().downloads[n].active;
    }
    return all;
  });
  pair.a.window.messageBox = "dosyalar geliyor, bekle";
  pair.a.session.OnMessageKeyDown(kKeyEnter);
  RunUntilQuiet();
  EXPECT_TRUE(Logged(pair.b, " : dosyalar geliyor, bekle"));
  for (int n = 0; n < 3; ++n) {
    // Files are chosen in order while the earlier ones are still running, so file n + 1 sits in
    // slot n + 1 at both ends.
    const std::string slot = std::to_string(n + 1);
    EXPECT_TRUE(Content(folders.b() / ("a-dosya" + slot)) == contents[0][n]) << n;
    EXPECT_TRUE(Content(folders.a() / ("b-dosya" + slot)) == contents[1][n]) << n;
    // Each slot's lines carry its own number and its own file.
    EXPECT_TRUE(Logged(pair.a, "[DEBUG][SLOT" + slot + "][DOSYA YOLLAMA] " + paths[0][n] +
                                   " isimli dosyanın yollanması başladı."));
    EXPECT_TRUE(Logged(pair.a, "[DEBUG][SLOT" + slot + "][DOSYA YOLLAMA TAMAM] " + paths[0][n] +
                                   " isimli dosya başarıyla yollandı."));
    EXPECT_TRUE(Logged(
        pair.b, "[DEBUG][SLOT" + slot + "][DOSYA KABUL] a-dosya" + slot + " isimli dosyanın alımı başladı."));
  }
}

}  // namespace
