// Cancelling at one end's transfer alone: the part received kept or removed, what the wire is told,
// and the cancels that find nothing to cancel.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "tests/support/lone_transfer.h"
#include "tests/support/recording_wires.h"

namespace {

// The fast mode's cancel wire, which stops an upload at once; what it was asked is recorded.
struct RecordingCancel final : CancelWire {
  bool CancelUpload(int slot) override {
    uploads.push_back(slot);
    return true;
  }
  void CancelDownload(int slot) override { downloads.push_back(slot); }
  std::vector<int> uploads;
  std::vector<int> downloads;
};

class TransferCancel : public testing::Test, protected LoneTransfer {
 protected:
  void UseFastWires() {
    transfer.UseWires(wires, wires);
    transfer.UseCancelWire(cancel);
  }
  std::size_t Lines() const { return window.log.size(); }
  bool Shown(const std::string& part) const { return window.log.back().find(part) != std::string::npos; }

  RecordingWires wires;
  RecordingCancel cancel;
};

struct PartCase {
  const char* what;
  std::string name;  // "klasor" is a folder in the working folder: the file is refused
  PartChoice part;
  bool onDisk;        // a file of that name afterwards
  const char* words;  // how the line ends
};

void PrintTo(const PartCase& c, std::ostream* out) { *out << c.what; }

class CancelledDownload : public TransferCancel, public testing::WithParamInterface<PartCase> {};

// The sender hears of the cancel unless it heard already that the file cannot be stored; what comes
// for the slot afterwards is dropped, and the close frees it without another line.
TEST_P(CancelledDownload, SettlesThePartAsChosenAndDropsTheRest) {
  const PartCase& c = GetParam();
  std::filesystem::create_directory(folders.a() / "klasor");
  UseFastWires();
  transfer.OpenDownload(1, {.size = 10, .name = c.name});
  transfer.WriteDownloadData(1, "ABC", true);
  ASSERT_TRUE(transfer.CancelDownload(1, c.part));
  EXPECT_TRUE(Shown(std::string("alımını siz iptal ettiniz: 10 baytın 3 baytı alınmıştı; ") + c.words + ".")) << window.log.back();
  EXPECT_FALSE(transfer.CancelDownload(1, c.part));
  const bool refused = c.name == "klasor";
  EXPECT_EQ(cancel.downloads, refused ? std::vector<int>{} : std::vector<int>{1});
  const std::size_t lines = Lines();
  transfer.WriteDownloadData(1, "DEF", true);
  transfer.CloseDownload(1, DownloadEnd{.sent = FileCheck{.length = 6, .crc32 = 0}});
  EXPECT_EQ(Lines(), lines);
  EXPECT_FALSE(transfer.transferSlots().downloads[1].active);
  EXPECT_EQ(std::filesystem::is_regular_file(folders.a() / c.name), c.onDisk);
  if (c.onDisk) {
    EXPECT_EQ(Content(folders.a() / c.name), "ABC");
  }
  if (refused) {
    EXPECT_TRUE(std::filesystem::is_directory(folders.a() / "klasor"));
  }
  EXPECT_EQ(wires.told.size(), refused ? 1u : 0u);  // no outcome at the close
}

INSTANTIATE_TEST_SUITE_P(
    Parts, CancelledDownload,
    ::testing::Values(PartCase{"kept", "a.bin", PartChoice::Keep, true, "alınan kısım saklandı"},
                      PartCase{"removed", "a.bin", PartChoice::Remove, false, "alınan kısım silindi"},
                      PartCase{"of a file never created, removed", "klasor", PartChoice::Remove, false,
                               "dosya oluşturulamamıştı, saklanacak bir şey yok"}));

// Slots outside 0 to 2, slots with nothing in them, and the peer's cancels of those change nothing.
TEST_F(TransferCancel, ACancelOfNothingChangesNothing) {
  UseFastWires();
  for (const int slot : {-1, 0, 2, 3}) {
    EXPECT_FALSE(transfer.CancelUpload(slot));
    EXPECT_FALSE(transfer.CancelDownload(slot, PartChoice::Remove));
  }
  transfer.DownloadCancelledByPeer(1);
  transfer.UploadCancelledByPeer(1);
  EXPECT_TRUE(window.log.empty());
  EXPECT_TRUE(cancel.uploads.empty() && cancel.downloads.empty());
}

// Once every byte has gone, the file is the peer's to store.
TEST_F(TransferCancel, AnUploadWhoseBytesHaveAllGoneIsNotCancelled) {
  UseFastWires();
  transfer.OnFilesDropped({folders.Put("kisa.txt", "kısa")});
  transfer.ServeBrowseRequests();
  std::array<char, 64> into{};
  bool ended = false;
  while (!ended) transfer.ReadUpload(0, into, ended);
  EXPECT_FALSE(transfer.CancelUpload(0));
  EXPECT_TRUE(Shown("kisa.txt isimli dosyanın tamamı yollandı, karşı tarafın yanıtı bekleniyor: aktarım artık iptal edilemez."));
  EXPECT_TRUE(cancel.uploads.empty());
}

// A cancel the legacy pump had not carried out yet when the fast mode took over is carried out there.
TEST_F(TransferCancel, ALegacyCancelStillDueGoesToTheFastMode) {
  transfer.OnFilesDropped({folders.Put("uzun.bin", std::string(1000, 'u'))});
  transfer.ServeBrowseRequest();
  ASSERT_TRUE(transfer.CancelUpload(0));
  EXPECT_TRUE(transfer.transferSlots().uploads[0].active);
  UseFastWires();
  EXPECT_EQ(cancel.uploads, std::vector<int>{0});
  EXPECT_FALSE(transfer.transferSlots().uploads[0].active);
  EXPECT_TRUE(Shown("uzun.bin isimli dosyanın yollanmasını siz iptal ettiniz: 1000 baytın 0 baytı yollanmıştı."));
}

}  // namespace
