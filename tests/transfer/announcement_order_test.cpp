// Announcements never overtake each other, so both ends keep pairing upload slot n with download
// slot n.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/transfer/transfer_fixture.h"

namespace {

TEST_F(TransferTest, AFileChosenWhileAnotherNameIsGoingOutWaitsForItsEnd) {
  const std::string first = RandomBytes(500, 1), second = RandomBytes(400, 2);
  Choose(pair.a, folders.Put("ilk", first));
  RunUntil([&] { return a().exchangeState().nameStream.sending && a().exchangeState().nameStream.pos > 1; });
  Choose(pair.a, folders.Put("ikinci", second));
  RunUntil([&] { return !a().exchangeState().nameStream.sending; });
  EXPECT_EQ(pair.a.window.dialogTitles.size(), 1u);  // the request still waits
  RunUntilQuiet();
  EXPECT_TRUE(Content(folders.b() / "ilk") == first);
  EXPECT_TRUE(Content(folders.b() / "ikinci") == second);
  EXPECT_TRUE(Logged(pair.b, "[DEBUG][SLOT1][DOSYA KABUL] ilk isimli dosyanın alımı başladı."));
  EXPECT_TRUE(Logged(pair.b, "[DEBUG][SLOT2][DOSYA KABUL] ikinci isimli dosyanın alımı başladı."));
}

TEST_F(TransferTest, AFileReusingASlotIsAnnouncedAfterThatSlotsCloseNotice) {
  const std::string first = "ab", second = RandomBytes(50, 3);
  Choose(pair.a, folders.Put("eski", first));
  RunUntil([&] { return a().exchangeState().closePending; });  // slot 1 is free, its close notice not sent
  // A message ranks above the close notice, so without the wait the new announcement would go
  // out before it.
  pair.a.window.messageBox = "araya giren bir mesaj";
  pair.a.session.OnMessageKeyDown(kKeyEnter);
  const std::size_t from = pair.a.link.written().size();
  Choose(pair.a, folders.Put("yeni", second));
  RunUntilQuiet();
  const auto written = WrittenSince(pair.a, from);
  const auto close = std::find(written.begin(), written.end(), "51");
  const auto header = std::find(written.begin(), written.end(), "90000032");
  EXPECT_LT(close - written.begin(), header - written.begin());
  EXPECT_EQ(Content(folders.b() / "eski"), first);
  EXPECT_TRUE(Content(folders.b() / "yeni") == second);
  EXPECT_TRUE(Logged(pair.b, "[DEBUG][SLOT1][DOSYA KABUL] yeni isimli dosyanın alımı başladı."));
  EXPECT_TRUE(Logged(pair.b, "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] yeni isimli dosya başarıyla kaydedildi."));
}

}  // namespace
