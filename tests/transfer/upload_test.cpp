// The sending side: what a browse turn starts, the packets the pump writes, and how uploads end.
#include <gtest/gtest.h>

#include <filesystem>

#include "exchange/packet.h"
#include "tests/transfer/transfer_fixture.h"

namespace {

class UploadTest : public TransferTest {
 protected:
  // Runs turns until a's announcement of its `count`th chosen file has gone out whole.
  void RunUntilAnnounced(std::size_t count) {
    // A shown dialog alone is not enough: the browse request must be served, the header written
    // and the last piece of the name gone. After that, the next packets a writes are file data,
    // which the tests below compare exactly.
    RunUntil([&] {
      const ExchangeState& s = a().exchangeState();
      return pair.a.window.dialogTitles.size() == count && !a().transferSlots().browseRequested &&
             !s.headerPending && !s.nameStream.sending;
    });
  }
  // The next `count` packets a writes.
  std::vector<std::string> NextPacketsOfA(std::size_t count) {
    // The index is taken before any turn runs. The result holds everything written since then, so
    // comparing it with a list of `count` packets also requires that a wrote no extra one in the
    // last turn.
    const std::size_t from = pair.a.link.written().size();
    RunUntil([&] { return pair.a.link.written().size() >= from + count; });
    return WrittenSince(pair.a, from);
  }
};

TEST_F(UploadTest, TwoFilesShareTheTurnsAndEachCloseNoticeFollowsItsLastData) {
  Choose(pair.a, folders.Put("dort", "\x48\x69\x21\x0A"));
  RunUntilAnnounced(1);
  Choose(pair.a, folders.Put("iki", "\xCA\xFE"));
  RunUntilAnnounced(2);
  // Data packets start with 6 for slot 1 and 7 for slot 2, followed by up to three bytes in hex.
  // The slots alternate: 48 69 21 goes first, then CA FE. That second packet is short, so slot 2
  // is finished and its close, 52, goes out before slot 1 sends its remaining 0A and its own
  // close, 51. With nothing left to send, a writes A.
  EXPECT_EQ(NextPacketsOfA(6), (std::vector<std::string>{"6486921", "7CAFE", "52", "60A", "51", "A"}));
  EXPECT_EQ(a().transferSlots().uploads[0].sentBytes(), 4);
  EXPECT_EQ(a().transferSlots().uploads[1].sentBytes(), 2);
  EXPECT_TRUE(a().transferSlots().uploads[0].ended && a().transferSlots().uploads[1].ended);
  // The turn rests on the slot that ended last, here slot 1 with index 0.
  EXPECT_EQ(a().exchangeState().uploadTurn, 0);
  EXPECT_EQ(Content(folders.b() / "dort"), "\x48\x69\x21\x0A");
  EXPECT_EQ(Content(folders.b() / "iki"), "\xCA\xFE");
}

TEST_F(UploadTest, AFileOfThreeBytesEndsOnAnEmptyTurn) {
  Choose(pair.a, folders.Put("uc", "abc"));
  RunUntilAnnounced(1);
  // Three bytes fill the packet, so it does not reveal the end of the file. The next turn finds no
  // data and writes A, and only then does the close follow. A shorter last packet is followed by
  // its close at once.
  EXPECT_EQ(NextPacketsOfA(4), (std::vector<std::string>{"6616263", "A", "51", "A"}));
}

TEST_F(UploadTest, BrowseTurnIsFollowedByHeaderNamePiecesTextEndThenData) {
  const std::string path = folders.Put("bes.bin", "12345");
  // Loading the pair may already have produced packets, so the comparison starts at the current
  // end of the record.
  const std::size_t from = pair.a.link.written().size();
  Choose(pair.a, path);
  // The turn that serves the browse request still writes A. The header is 9 and the size in seven
  // hex digits, here 5 bytes.
  std::vector<std::string> expected{"A", "90000005"};
  // The whole path is sent, not just the file name, in pieces of seven characters. The last piece
  // may be shorter: a path of 16 characters gives 7, 7 and 2.
  for (std::size_t at = 0; at < path.size(); at += 7) expected.push_back("3" + path.substr(at, 7));
  // The 4 ends the text. The five bytes follow as 31 32 33 and 34 35, and as the second packet is
  // short, the close comes straight after it.
  for (const char* packet : {"4", "6313233", "63435", "51", "A"}) expected.emplace_back(packet);
  RunUntil([&] { return pair.a.link.written().size() >= from + expected.size(); });
  EXPECT_EQ(WrittenSince(pair.a, from), expected);
  EXPECT_EQ(pair.a.window.dialogTitles, std::vector<std::string>{"Yollamak İstediğiniz Dosyayı Seçiniz"});
}

TEST_F(UploadTest, AMessageOfFifteenCharactersTakesFourTurnsThenTheDataGoesOn) {
  Choose(pair.a, folders.Put("uzun", std::string(3000, 'x')));
  RunUntilAnnounced(1);
  // These turns get the file's data moving, so the message interrupts a running upload. The 3,000
  // bytes need 1,000 data packets, which leaves enough to see the data resume.
  pair.Turns(20);
  pair.a.window.messageBox = "123456789012345";
  pair.a.session.OnMessageKeyDown(kKeyEnter);
  // Fifteen characters split into 7, 7 and 1, each piece led by a 2, and the 4 closes the text:
  // four turns without file data. The next packet is again three x bytes.
  EXPECT_EQ(NextPacketsOfA(5), (std::vector<std::string>{"21234567", "28901234", "25", "4", "6787878"}));
}

TEST_F(UploadTest, ClicksBeforeTheNextTurnOpenOneDialog) {
  // A second answer is kept ready, so a second dialog would be able to open and would be counted.
  pair.a.window.fileAnswers = {"", ""};
  for (int click = 0; click < 3; ++click) pair.a.session.OnBrowseClicked();
  pair.Turns(6);
  EXPECT_EQ(pair.a.window.dialogTitles.size(), 1u);
}

TEST_F(UploadTest, NothingStartsForACancelledDialogAMissingOrAHiddenFile) {
  const std::string missing = (folders.send() / "yok").string();
  const std::string hidden = folders.Put(".gizli", "x");
  // The empty answer stands for a cancelled dialog and must stay silent. The missing and the
  // hidden file each raise the same message, which is why exactly two are expected.
  for (const std::string& answer : {std::string(), missing, hidden}) {
    Choose(pair.a, answer);
    RunUntilQuiet();
  }
  EXPECT_EQ(pair.a.window.messages,
            (std::vector<std::string>(2, "Belirtilen dosya yok! Lütfen tekrar deneyin!")));
  EXPECT_TRUE(pair.a.window.log.empty());
  EXPECT_TRUE(std::filesystem::is_empty(folders.b()));
}

TEST_F(UploadTest, AFileThatCannotBeOpenedTakesNoSlotAndIsReported) {
  const std::string path = folders.Put("kilitli", "x");
  // The refusal is registered before the click because the file is opened when the browse request
  // is served.
  filesA.refuseOpen.insert(path);
  Choose(pair.a, path);
  RunUntilQuiet();
  // The line carries no slot number, since the failure comes before a slot is taken. The peer must
  // not have created a file either.
  EXPECT_EQ(pair.a.window.log,
            std::vector<std::string>{"[DEBUG][DOSYA YOLLAMA HATASI] Dosya okunmak üzere açılamadı {" + path +
                                     "}: erişim izni yok. Dosya yollanmadı."});
  EXPECT_FALSE(pair.a.window.bars[1].visible);
  EXPECT_TRUE(std::filesystem::is_empty(folders.b()));
}

TEST_F(UploadTest, AFourthFileWhileThreeAreBusyWaitsInTheQueueAndGoesWhenASlotFrees) {
  std::string paths[3];
  for (int n = 0; n < 3; ++n) {
    // Each file needs 200 data packets, so all three slots are still busy when the fourth file is
    // chosen.
    paths[n] = folders.Put("dolu" + std::to_string(n + 1), std::string(600, char('a' + n)));
    Choose(pair.a, paths[n]);
    RunUntilAnnounced(n + 1);
  }
  const std::string fourth = folders.Put("dorduncu", "y");
  Choose(pair.a, fourth);
  // The queue is checked while the file is still waiting; once a slot is free, the entry leaves it
  // and the queue line is no longer the last one in the log.
  RunUntil([&] { return !pair.a.window.dialogTitles.empty() && a().transferSlots().queuedUploads.size() == 1; });
  EXPECT_EQ(pair.a.window.log.back(), "[DEBUG][DOSYA YOLLAMA SIRASI] " + fourth +
                                          " isimli dosya sıraya alındı: üç upload slotu da dolu, sırada 1 dosya var. "
                                          "Bir slot boşalınca yollanacak.");
  RunUntilQuiet();
  EXPECT_EQ(Content(folders.b() / "dorduncu"), "y");
  // Slot 1 started first with files of equal length, so it is the first to become free and takes
  // the queued file.
  EXPECT_TRUE(Logged(pair.a, "[DEBUG][SLOT1][DOSYA YOLLAMA] " + fourth + " isimli dosyanın yollanması başladı."));
  // Each completion line names its own slot's file, not the file chosen last.
  for (int n = 0; n < 3; ++n) {
    EXPECT_TRUE(Logged(pair.a, "[DEBUG][SLOT" + std::to_string(n + 1) + "][DOSYA YOLLAMA TAMAM] " + paths[n] +
                                   " isimli dosya başarıyla yollandı."));
  }
}

TEST_F(UploadTest, AReadErrorEndsTheFileAndItsLineSaysItWasNotSentWhole) {
  const std::string path = folders.Put("bozuk", "0123456789");
  // Four bytes can be read before the error: three fill the first packet and one goes in the
  // second. The receiver still stores them, so its file holds 0123.
  filesA.readFailsAfter[path] = 4;
  Choose(pair.a, path);
  RunUntilQuiet();
  EXPECT_TRUE(Logged(pair.a, "[DEBUG][SLOT1][DOSYA YOLLAMA HATASI] " + path +
                                 " isimli dosya okunurken hata oluştu; dosyanın tamamı yollanamadı."));
  EXPECT_FALSE(
      Logged(pair.a, "[DEBUG][SLOT1][DOSYA YOLLAMA TAMAM] " + path + " isimli dosya başarıyla yollandı."));
  EXPECT_EQ(Content(folders.b() / "bozuk"), "0123");
}

TEST_F(UploadTest, ATurnLeftOnAFreeSlotServesTheBusyOne) {
  Choose(pair.a, folders.Put("bir", "1"));
  RunUntilAnnounced(1);
  // This file gets slot 2 and needs four data packets, while the one-byte file in slot 1 ends
  // early. Slot 2 therefore finishes alone and leaves the turn on index 1.
  Choose(pair.a, folders.Put("on", "0123456789"));
  RunUntilQuiet();
  ASSERT_EQ(a().exchangeState().uploadTurn, 1);  // slot 2 ended last, alone
  // The new file goes into slot 1 while the turn still points at the idle slot 2. If the pump
  // waited for the slot whose turn it is, this upload would never move.
  Choose(pair.a, folders.Put("yeni", "abcdef"));
  RunUntilQuiet();
  EXPECT_EQ(Content(folders.b() / "yeni"), "abcdef");
  EXPECT_TRUE(Logged(pair.b, "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] yeni isimli dosya başarıyla kaydedildi."));
}

TEST_F(UploadTest, BarsShowWhileTheSlotsAreBusyAndHideAtTheirEnd) {
  Choose(pair.a, folders.Put("yuzde", std::string(300, 'p')));
  RunUntilAnnounced(1);
  EXPECT_TRUE(pair.a.window.bars[1].visible);
  EXPECT_EQ(pair.a.window.bars[1].value, 0);
  // At three bytes a packet, the count reaches exactly 150 of 300. The rounded-down value is 50 up
  // to 152 bytes, and the next packet would make it 51.
  RunUntil([&] { return b().transferSlots().downloads[0].received.length >= 150; });
  EXPECT_EQ(pair.a.window.bars[1].value, 50);
  EXPECT_EQ(pair.b.window.bars[4].value, 50);
  EXPECT_TRUE(pair.b.window.bars[4].visible);
  RunUntilQuiet();
  EXPECT_FALSE(pair.a.window.bars[1].visible || pair.b.window.bars[4].visible);
  // Hiding the bar does not reset it, so the final value can still be read.
  EXPECT_EQ(pair.b.window.bars[4].value, 100);
}

// Files of 256 MiB and more are announced modulo 2^28; the peer's bar follows the announced size.
struct HugeCase {
  std::uint64_t size;
  std::string header;
  std::vector<std::string> firstData;  // the packet that reaches the announced size ends there
};

// The parameter interface is added separately because the fixture derives from testing::Test, and
// TEST_P needs both.
class HugeUploadTest : public UploadTest, public testing::WithParamInterface<HugeCase> {};

TEST_P(HugeUploadTest, IsAnnouncedModuloTheHeadersRangeWithoutOverflow) {
  const std::string path = folders.Put("seyrek", "");
  std::filesystem::resize_file(path, GetParam().size);  // sparse: no disk space taken
  const std::size_t from = pair.a.link.written().size();
  Choose(pair.a, path);
  // Thirty bytes are enough to pass either announced size; the test does not wait for the upload
  // to finish.
  RunUntil([&] { return b().transferSlots().downloads[0].received.length >= 30; });
  // Index 0 is the A of the browse turn, so the header is at index 1.
  EXPECT_EQ(WrittenSince(pair.a, from).at(1), GetParam().header);
  EXPECT_EQ(b().transferSlots().downloads[0].announced.size, static_cast<std::int64_t>(GetParam().size % (1ull << 28)));
  // The receiver divides 30 by an announced 5 or 1, and the result is held at 100. The sender
  // divides by the real size, so its bar is still at 0.
  EXPECT_EQ(pair.b.window.bars[4].value, 100);
  EXPECT_EQ(pair.a.window.bars[1].value, 0);
  EXPECT_EQ(a().transferSlots().uploads[0].size, static_cast<std::int64_t>(GetParam().size));
  std::vector<std::string> data;
  for (const std::string& packet : WrittenSince(pair.a, from)) {
    if (packet[0] == '6' && data.size() < GetParam().firstData.size()) data.push_back(packet);
  }
  EXPECT_EQ(data, GetParam().firstData);
  // The receiver read every packet whole: nothing damaged, no byte taken for a text.
  const ExchangeState& receiver = b().exchangeState();
  EXPECT_EQ(b().transferSlots().downloads[0].damagedPackets, 0);
  EXPECT_TRUE(receiver.nickIn.empty() && receiver.msgIn.empty() && receiver.nameIn.empty());
}

// The size 2^28 + 5 is announced as 5: the first packet takes 3 bytes, the second stops after 2 to
// end exactly there, and full packets follow. 2^32 + 1 is 16 times 2^28 plus 1, so it is announced
// as 1 and its first packet carries a single byte.
INSTANTIATE_TEST_SUITE_P(Sizes, HugeUploadTest,
                         testing::Values(HugeCase{(1ull << 28) + 5, "90000005", {"6000000", "60000", "6000000"}},
                                         HugeCase{(1ull << 32) + 1, "90000001", {"600", "6000000"}}));

// A file that changes while it is sent: the sender says what went out, the receiver what it stored.
struct ChangeCase {
  const char* name;
  std::uintmax_t sizeAfter;  // the file's size once changed, after the first 10,000 bytes went out
  std::string senderTag;     // the sender's line: "[DEBUG][SLOT1]", this tag, the path, this rest
  std::string senderRest;
  std::string receiverLine;  // after "[DEBUG][SLOT1]"
};

class ChangingUploadTest : public UploadTest, public testing::WithParamInterface<ChangeCase> {};

TEST_P(ChangingUploadTest, IsReportedAsWhatWentOut) {
  constexpr std::size_t kSize = 200'000;  // beyond the reader's buffer, so the change is seen
  const std::string path = folders.Put("degisen", RandomBytes(kSize, 7));
  Choose(pair.a, path);
  RunUntil([&] { return b().transferSlots().downloads[0].received.length >= 10'000; });
  // The upload is still running here, as only about 10,000 of the 200,000 bytes have arrived. The
  // call either cuts the file or extends it with zero bytes.
  std::filesystem::resize_file(path, GetParam().sizeAfter);
  RunUntilQuiet();
  EXPECT_EQ(pair.a.window.log.back(), "[DEBUG][SLOT1]" + GetParam().senderTag + path + GetParam().senderRest);
  EXPECT_EQ(pair.b.window.log.back(), "[DEBUG][SLOT1]" + GetParam().receiverLine);
  // The receiver stores the smaller of the two sizes: 100,000 bytes after shrinking, and 200,000
  // after growing to 300,000.
  EXPECT_EQ(std::filesystem::file_size(folders.b() / "degisen"), std::min<std::uintmax_t>(kSize, GetParam().sizeAfter));
}

// After shrinking, both ends report an error, because the receiver compares the 200,000 announced
// bytes with the 100,000 that came. After growing, the receiver gets exactly what was announced
// and reports plain success; only the sender mentions the added bytes.
INSTANTIATE_TEST_SUITE_P(
    Changes, ChangingUploadTest,
    testing::Values(
        ChangeCase{"Shrinks", 100'000,
                   "[DOSYA YOLLAMA HATASI] ",
                   " isimli dosya yollanırken kısaldı: açıldığında 200000 bayttı, yalnızca 100000 bayt yollandı.",
                   "[DOSYA ALIMI HATALI] degisen isimli dosya gelen verilerle kaydedildi, ancak 200000 bayt "
                   "bildirilmişti, 100000 bayt geldi (100000 bayt eksik)."},
        ChangeCase{"Grows", 300'000,
                   "[DOSYA YOLLAMA TAMAM] ",
                   " isimli dosya açıldığındaki boyutuyla (200000 bayt) yollandı; yollanırken eklenen baytlar "
                   "yollanmadı.",
                   "[DOSYA ALIMI TAMAM] degisen isimli dosya başarıyla kaydedildi."}),
    [](const auto& named) { return std::string(named.param.name); });

}  // namespace
