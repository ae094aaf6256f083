// Cancelling from the window: a progress bar's menu at the receiver, Escape at the sender.
#include <gtest/gtest.h>

#include <QContextMenuEvent>
#include <QMenu>
#include <QProgressBar>
#include <algorithm>
#include <filesystem>

#include "tests/support/temp_folders.h"
#include "tests/ui/window_pair.h"

namespace {

bool AnyLineHas(const Form1& form, const QString& part) { return form.LogText().contains(part); }

// The menu that was just opened, its entries' captions, and the entry named `entry` chosen.
QStringList ChooseFromMenu(Form1& form, const char* entry) {
  // The menu is looked up by object name among the form's children. Without one the result is an
  // empty list, so the caller's caption comparison fails instead of a null pointer being used.
  auto* menu = form.findChild<QMenu*>(QStringLiteral("aktarimMenusu"));
  if (menu == nullptr) return {};
  QStringList captions;
  // Captions are read before the entry is triggered, while the menu is still as the user would see
  // it.
  for (const QAction* action : menu->actions()) captions.push_back(action->text());
  if (auto* chosen = menu->findChild<QAction*>(QString::fromLatin1(entry))) chosen->trigger();
  menu->close();
  // Deletions posted with deleteLater run here, so that the next search for a menu cannot find one
  // already closed and due for deletion.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  return captions;
}

TEST(TransferCancelMenu, TheReceiversBarMenuAndTheSendersEscapeCancelWithBothLogsTelling) {
  TempFolders folders;
  WindowPair pair({.fastMode = true}, folders.a().string(), folders.b().string());
  pair.Load();
  pair.EnterNicknames("Ali", "Veli");
  for (WindowEnd* end : {&pair.a, &pair.b}) end->form.show();
  pair.a.session.OnFilesDropped({folders.Put("bir.bin", RandomBytes(1'000'000, 1)), folders.Put("iki.bin", RandomBytes(1'000'000, 2))});
  // Index 1 is the slot the logs call SLOT2; iki.bin, dropped second, arrives there.
  const DownloadSlot& second = pair.b.session.transferSlots().downloads[1];
  // One turn at a time stops the pump early in the file, at 1000 or a little more of its 1,000,000
  // bytes, so both transfers are still under way when they are cancelled. The round limit keeps a
  // stalled transfer from hanging the test.
  for (int round = 0; round < 10'000 && second.receivedBytes() < 1000; ++round) pair.Turns(1);
  ASSERT_GE(second.receivedBytes(), 1000);

  // The newest transfer at the sender is the second file's.
  pair.a.Key("txtMesaj", Qt::Key_Escape);
  EXPECT_EQ(ChooseFromMenu(pair.a.form, "aktarimiIptalEt"), QStringList{QStringLiteral("Aktarımı iptal et")});
  pair.Turns(20);
  EXPECT_TRUE(AnyLineHas(pair.a.form, QStringLiteral("[DEBUG][SLOT2][DOSYA YOLLAMA İPTAL] ")));
  EXPECT_TRUE(AnyLineHas(pair.b.form, QStringLiteral("[DEBUG][SLOT2][DOSYA ALIMI İPTAL] iki.bin isimli dosyanın alımını karşı taraf iptal etti")));
  // A cancel by the sender leaves the part already received on the receiver's disk, unlike the
  // delete entry chosen below for bir.bin.
  EXPECT_TRUE(std::filesystem::exists(folders.b() / "iki.bin"));

  // Bars 4 to 6 show downloads, so bar 4 belongs to download slot 0, logged as SLOT1, which is
  // still receiving bir.bin.
  QProgressBar& bar = pair.b.form.Bar(4);
  QContextMenuEvent rightClick(QContextMenuEvent::Mouse, QPoint(5, 5), bar.mapToGlobal(QPoint(5, 5)));
  QApplication::sendEvent(&bar, &rightClick);
  EXPECT_EQ(ChooseFromMenu(pair.b.form, "iptalAlinaniSil"),
            (QStringList{QStringLiteral("İptal et, alınanı sakla"), QStringLiteral("İptal et, alınanı sil")}));
  pair.Turns(20);
  EXPECT_FALSE(bar.isVisibleTo(&pair.b.form));
  EXPECT_TRUE(AnyLineHas(pair.b.form, QStringLiteral("[DEBUG][SLOT1][DOSYA ALIMI İPTAL] bir.bin isimli dosyanın alımını siz iptal ettiniz")));
  EXPECT_TRUE(AnyLineHas(pair.b.form, QStringLiteral("alınan kısım silindi.")));
  EXPECT_TRUE(AnyLineHas(pair.a.form, QStringLiteral("bir.bin isimli dosyanın yollanmasını karşı taraf iptal etti")));
  EXPECT_FALSE(std::filesystem::exists(folders.b() / "bir.bin"));
  EXPECT_TRUE(pair.a.form.MessageBoxText().empty());
}

}  // namespace
