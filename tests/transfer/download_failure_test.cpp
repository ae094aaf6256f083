// A received file that cannot be stored keeps its slot, so the slots stay paired; it is never
// reported saved unless every byte reached the disk. An end mid-transfer keeps what arrived.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/transfer/transfer_fixture.h"

namespace {

// Each case breaks one stage of storing the file named bozuk: creating it, writing it or closing
// it. The faults are keyed by that name, so the other two files go through the same FailingFiles
// unharmed. The list holds the expected lines in full and in order, so an extra line fails the
// test as surely as a missing one.
struct FailureCase {
  const char* what;
  void (*arrange)(FailingFiles& files);
  std::vector<std::string> lines;  // the receiver's lines about the failed file
};

class DownloadFailureTest : public TransferTest, public testing::WithParamInterface<FailureCase> {};

TEST_P(DownloadFailureTest, IsReportedNotSavedAndTheNextFilesStayPaired) {
  GetParam().arrange(filesB);
  // The 300 bytes exceed the 100 after which the write case reports a full disk, so that failure
  // comes partway through the file.
  const std::string failed = RandomBytes(300, 1), second = RandomBytes(100, 2), third = RandomBytes(80, 3);
  Choose(pair.a, folders.Put("bozuk", failed));
  // The slot must become active even in the create case, where no file could be opened. Without
  // this wait the second file could be chosen before slot 1 is taken, and the pairing would not be
  // tested.
  RunUntil([&] { return b().transferSlots().downloads[0].active; });
  Choose(pair.a, folders.Put("saglam", second));  // goes to slot 2 while slot 1 still receives
  RunUntilQuiet();
  Choose(pair.a, folders.Put("ucuncu", third));  // slot 1 again
  RunUntilQuiet();
  std::vector<std::string> aboutFailed;
  for (const std::string& line : pair.b.window.log) {
    if (line.find("bozuk") != std::string::npos) aboutFailed.push_back(line);
  }
  // Comparing the whole list also proves that no line reports bozuk as saved.
  EXPECT_EQ(aboutFailed, GetParam().lines);
  // The comparison sits inside EXPECT_TRUE so that a failure does not print random bytes.
  EXPECT_TRUE(Content(folders.b() / "saglam") == second);
  EXPECT_TRUE(Content(folders.b() / "ucuncu") == third);
  EXPECT_TRUE(Logged(pair.b, "[DEBUG][SLOT2][DOSYA ALIMI TAMAM] saglam isimli dosya başarıyla kaydedildi."));
  EXPECT_TRUE(Logged(pair.b, "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] ucuncu isimli dosya başarıyla kaydedildi."));
}

INSTANTIATE_TEST_SUITE_P(
    Failures, DownloadFailureTest,
    testing::Values(
        FailureCase{
            "create",
            [](FailingFiles& files) { files.refuseCreate.insert("bozuk"); },
            {"[DEBUG][SLOT1][DOSYA KABUL HATASI] Dosya çalışma klasöründe oluşturulamadı {bozuk}: erişim "
             "izni yok. Gelen veriler kaydedilmeyecek.",
             "[DEBUG][SLOT1][DOSYA ALIMI HATASI] bozuk isimli dosya kaydedilemedi."}},
        FailureCase{"write",
                    [](FailingFiles& files) { files.diskFullAfter["bozuk"] = 100; },
                    {"[DEBUG][SLOT1][DOSYA KABUL] bozuk isimli dosyanın alımı başladı.",
                     "[DEBUG][SLOT1][DOSYA YAZMA HATASI] Dosyaya yazılamadı {bozuk}: diskte yer kalmadı. "
                     "Gelen veriler "
                     "kaydedilmeyecek.",
                     "[DEBUG][SLOT1][DOSYA ALIMI HATASI] bozuk isimli dosya kaydedilemedi."}},
        FailureCase{
            "close",
            [](FailingFiles& files) { files.closeFails.insert("bozuk"); },
            {"[DEBUG][SLOT1][DOSYA KABUL] bozuk isimli dosyanın alımı başladı.",
             "[DEBUG][SLOT1][DOSYA ALIMI HATASI] bozuk isimli dosya kaydedilemedi: giriş/çıkış hatası"}}),
    [](const testing::TestParamInfo<FailureCase>& param) { return std::string(param.param.what); });

// Until the end the bytes received wait partly in a buffer; the end puts every one on disk.
class EndMidTransferTest : public TransferTest {
 protected:
  // Returns with at least 100,000 of the 300,000 bytes received, so whatever ends the session next
  // does so mid-file.
  void StartLargeTransfer() {
    Choose(pair.a, folders.Put("yarim", sent));
    RunUntil([&] { return b().transferSlots().downloads[0].received.length >= 100'000; });
  }
  // The count is read from the slot after the session has ended, so the slot must still hold it
  // then. The file must equal exactly that prefix of what was sent, neither shorter nor longer.
  void ExpectExactlyTheBytesReceived() {
    const auto received = static_cast<std::size_t>(b().transferSlots().downloads[0].received.length);
    EXPECT_TRUE(Content(folders.b() / "yarim") == sent.substr(0, received)) << received;
  }
  const std::string sent = RandomBytes(300'000, 7);
};

TEST_F(EndMidTransferTest, PeerGoingAwayLeavesTheFileWithEveryByteReceived) {
  StartLargeTransfer();
  pair.cable.a().Close();
  // The receiver gets these turns to notice the closed line and finish the file.
  pair.Turns(100);
  EXPECT_TRUE(pair.b.window.ended);
  ExpectExactlyTheBytesReceived();
}

TEST_F(EndMidTransferTest, ClosingTheWindowLeavesTheFileWithEveryByteReceived) {
  StartLargeTransfer();
  // No turns follow, so every byte must be on disk by the time Shutdown returns.
  pair.b.session.Shutdown();
  ExpectExactlyTheBytesReceived();
}

}  // namespace
