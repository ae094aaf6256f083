// The receiving side, with the test playing the peer packet by packet.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "exchange/packet.h"
#include "files/posix_file_access.h"
#include "tests/support/failing_files.h"
#include "tests/support/session_pair.h"
#include "tests/support/temp_folders.h"
#include "transfer/download_slots.h"

namespace fs = std::filesystem;

namespace {

class DownloadTest : public testing::Test {
 protected:
  DownloadTest() {
    EXPECT_TRUE(peer.Open());
    EXPECT_TRUE(receiver.session.OnLoad());
    Send("A");
  }

  // The peer sends one packet and takes the receiver's answer.
  void Send(std::string_view packet) {
    peer.Write(packet);
    cable.PumpAll(16);
    peer.ReadAll();
  }
  // A size header, then the name (wire text) in pieces, then TextEnd.
  void Announce(std::string_view name, std::uint32_t size) {
    Send(EncodeSizeHeader(size));
    for (std::size_t at = 0; at < name.size(); at += kMaxChunkText) {
      Send("3" + std::string(name.substr(at, kMaxChunkText)));
    }
    Send("4");
  }
  const DownloadSlot& Slot(int number) const { return receiver.session.transferSlots().downloads[number - 1]; }
  const std::vector<std::string>& Log() const { return receiver.window.log; }

  TempFolders folders;
  PosixFileAccess real{folders.a().string()};
  FailingFiles files{real};
  LoopbackCable cable;
  SessionEnd receiver{cable.a(), files};
  LoopbackEnd& peer = cable.b();
};

// Only the announced name's last component is used, and only when it names an ordinary file in the
// working directory; nothing outside it is ever created or changed.
TEST_F(DownloadTest, AnnouncedNamesFromAHostilePeer) {
  fs::create_directory_symlink(folders.outside(), folders.a() / "disari");
  fs::create_symlink(folders.outside() / "hedef", folders.a() / "baglanti");
  ASSERT_EQ(::mkfifo((folders.a() / "boru").c_str(), 0600), 0);
  std::ofstream(folders.outside() / "hedef") << "dokunulmaz";
  const auto outsideBefore = Snapshot(folders.outside());
  const auto rootBefore = Snapshot(folders.root);

  struct Case {
    std::string announced;  // wire text
    std::string stored;     // "" when no file may be created
    std::string shown;      // the name the lines show
  };
  const Case cases[] = {
      {"C:\\Belgeler\\rapor.txt", "rapor.txt", "rapor.txt"},
      {"duz", "duz", "duz"},
      {"../../outside/kacak", "kacak", "kacak"},
      {"..\\..\\outside\\kacak2", "kacak2", "kacak2"},
      {"/etc/passwd", "passwd", "passwd"},
      {"\347al\375\376ma \360\374.txt", "çalışma ğü.txt", "çalışma ğü.txt"},  // Windows-1254
      {"klasor/", "", ""},
      {"klasor\\", "", ""},
      {".", "", "."},
      {"a/.", "", "."},
      {"..", "", ".."},
      {"b\\..", "", ".."},
      {".bashrc", "", ".bashrc"},
      {"C:\\Users\\x\\.profile", "", ".profile"},
      {std::string("nul\0ad", 6), "", "nul?ad"},
      {"sekme\tad", "", "sekme?ad"},
      {"satir\r\n", "", "satir??"},
      {"sil\x7F", "", "sil?"},
      {"c1\x81", "", "c1?"},  // unassigned in Windows-1254: a C1 control
      {"disari/../hedef", "hedef", "hedef"},
  };
  for (const Case& c : cases) {
    const std::size_t seen = Log().size();
    Announce(c.announced, 3);
    Send("6414243");
    Send("51");
    const std::vector<std::string> lines(Log().begin() + static_cast<std::ptrdiff_t>(seen), Log().end());
    ASSERT_EQ(lines.size(), 2u) << c.shown;
    if (c.stored.empty()) {
      EXPECT_EQ(lines[0],
                "[DEBUG][SLOT1][DOSYA KABUL HATASI] Geçersiz dosya adı {" + c.shown +
                    "}: boş, \".\" ile başlıyor, kontrol karakteri içeriyor ya da 255 bayttan uzun. Gelen veriler kaydedilmeyecek.");
      EXPECT_EQ(lines[1], "[DEBUG][SLOT1][DOSYA ALIMI HATASI] " + c.shown + " isimli dosya kaydedilemedi.");
    } else {
      EXPECT_EQ(lines[0], "[DEBUG][SLOT1][DOSYA KABUL] " + c.stored + " isimli dosyanın alımı başladı.");
      EXPECT_EQ(lines[1],
                "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] " + c.stored + " isimli dosya başarıyla kaydedildi.");
      EXPECT_EQ(Content(folders.a() / c.stored), "ABC");
    }
  }
  // A link or a FIFO in the working directory is neither followed nor opened.
  for (const std::string name : {"disari", "baglanti", "boru"}) {
    const std::size_t seen = Log().size();
    Announce(name, 3);
    Send("6414243");
    Send("51");
    EXPECT_EQ(Log()[seen],
              "[DEBUG][SLOT1][DOSYA KABUL HATASI] Dosya çalışma klasöründe oluşturulamadı {" + name +
                  "}: bu adda düzenli dosya olmayan bir öğe var. Gelen veriler kaydedilmeyecek.");
    EXPECT_EQ(Log()[seen + 1], "[DEBUG][SLOT1][DOSYA ALIMI HATASI] " + name + " isimli dosya kaydedilemedi.");
  }
  EXPECT_EQ(Snapshot(folders.outside()), outsideBefore);
  auto rootAfter = Snapshot(folders.root);
  for (const char* stored :
       {"a/rapor.txt", "a/duz", "a/kacak", "a/kacak2", "a/passwd", "a/çalışma ğü.txt", "a/hedef"}) {
    EXPECT_EQ(rootAfter.erase(stored), 1u) << stored;
  }
  EXPECT_EQ(rootAfter, rootBefore);
}

TEST_F(DownloadTest, PacketsForASlotThatIsNotReceivingWriteAndCloseNothing) {
  Send("6414243");
  Send("51");
  EXPECT_TRUE(fs::is_empty(folders.a()));
  EXPECT_TRUE(Log().empty());
  Announce("bir", 3);
  for (const char* packet : {"7444546", "52", "5", "54", "50", "5x"}) Send(packet);
  EXPECT_TRUE(Slot(1).active);
  Send("6414243");
  Send("51");
  EXPECT_EQ(Content(folders.a() / "bir"), "ABC");
  EXPECT_EQ(Log().size(), 2u);
  EXPECT_FALSE(receiver.window.bars[5].visible);
}

TEST_F(DownloadTest, DataPayloadsOfSixFourAndTwoDigitsCarryThreeTwoAndOneBytes) {
  Announce("bir", 0);
  Announce("iki", 12);
  for (const char* packet : {"7414243", "74445", "746", "7", "74"}) Send(packet);
  EXPECT_EQ(Slot(2).received.length, 6u);
  EXPECT_EQ(receiver.window.bars[5].value, 50);
  Send("52");
  EXPECT_EQ(Content(folders.a() / "iki"), "ABCDEF");
  EXPECT_FALSE(receiver.window.bars[5].visible);
  EXPECT_TRUE(receiver.window.bars[4].visible);
}

TEST_F(DownloadTest, TheSlotTakesTheLastSizeHeaderBeforeItsName) {
  Send(EncodeSizeHeader(1000));
  Announce("boyut", 10);
  Send(EncodeSizeHeader(77));
  EXPECT_EQ(Slot(1).announced.size, 10u);
  for (const char* packet : {"6414243", "64445"}) Send(packet);
  EXPECT_EQ(receiver.window.bars[4].value, 50);
  // More than announced, once the packet that reaches the announced size has ended there.
  for (const char* packet : {"6414243", "64445", "6414243", "6414243"}) Send(packet);
  EXPECT_EQ(receiver.window.bars[4].value, 100);
  Send("51");
  EXPECT_EQ(Content(folders.a() / "boyut").size(), 16u);
}

TEST_F(DownloadTest, AnExistingFileOfTheNameIsReplaced) {
  std::ofstream(folders.a() / "rapor.txt") << "eski ve daha uzun bir içerik";
  Announce("rapor.txt", 2);
  Send("6796E");
  Send("51");
  EXPECT_EQ(Content(folders.a() / "rapor.txt"), "yn");
}

TEST_F(DownloadTest, AFourthNameWhileThreeAreReceivingIsDroppedSilently) {
  for (const char* name : {"bir", "iki", "uc"}) Announce(name, 1);
  const std::size_t lines = Log().size();
  Announce("dort", 1);
  EXPECT_EQ(Log().size(), lines);
  EXPECT_FALSE(fs::exists(folders.a() / "dort"));
}

// Two transfers never share one file: a name in use is stored under the first free variant.
TEST_F(DownloadTest, ANameInUseIsStoredUnderAFreeVariant) {
  const std::string outgoing(3000, 'g'), linked(3000, 'b');
  std::ofstream(folders.a() / "notlar.txt") << outgoing;
  std::ofstream(folders.outside() / "kaynak") << linked;
  fs::create_hard_link(folders.outside() / "kaynak", folders.a() / "bag");
  for (const fs::path& upload : {folders.a() / "notlar.txt", folders.outside() / "kaynak"}) {
    receiver.window.fileAnswers.push_back(upload.string());
    receiver.session.OnBrowseClicked();
    Send("A");
    while (receiver.session.exchangeState().nameStream.sending) Send("A");
  }
  ASSERT_TRUE(receiver.session.transferSlots().uploads[1].active);
  Announce("C:\\notlar.txt", 1);
  Announce("bag", 1);
  Announce("D:\\notlar.txt", 1);
  EXPECT_EQ(Slot(1).path, "notlar (2).txt");
  EXPECT_EQ(Slot(2).path, "bag (2)");
  EXPECT_EQ(Slot(3).path, "notlar (3).txt");
  EXPECT_EQ(Log().back(), "[DEBUG][SLOT3][DOSYA KABUL] notlar (3).txt isimli dosyanın alımı başladı.");
  for (const char* packet : {"631", "732", "833", "51", "52", "53"}) Send(packet);
  EXPECT_EQ(Content(folders.a() / "notlar.txt"), outgoing);
  EXPECT_EQ(Content(folders.outside() / "kaynak"), linked);
  EXPECT_EQ(Content(folders.a() / "notlar (2).txt"), "1");
  EXPECT_EQ(Content(folders.a() / "bag (2)"), "2");
  EXPECT_EQ(Content(folders.a() / "notlar (3).txt"), "3");
}

// The closing line tells the truth about what was stored.
struct OutcomeCase {
  const char* name;
  std::uint32_t announced;
  std::vector<std::string> data;
  std::string content;
  std::string line;  // after "[DEBUG][SLOT1]"
};

class DownloadOutcomeTest : public DownloadTest, public testing::WithParamInterface<OutcomeCase> {};

TEST_P(DownloadOutcomeTest, TheClosingLineSaysHowTheStoredFileDiffersFromTheAnnouncement) {
  const OutcomeCase& c = GetParam();
  Announce("sonuc.bin", c.announced);
  for (const std::string& packet : c.data) Send(packet);
  Send("51");
  EXPECT_EQ(Content(folders.a() / "sonuc.bin"), c.content);
  EXPECT_EQ(Log().back(), "[DEBUG][SLOT1]" + c.line);
}

INSTANTIATE_TEST_SUITE_P(
    Outcomes, DownloadOutcomeTest,
    testing::Values(
        OutcomeCase{"Exact", 4, {"6414243", "644"}, "ABCD",
                    "[DOSYA ALIMI TAMAM] sonuc.bin isimli dosya başarıyla kaydedildi."},
        OutcomeCase{"APacketLost", 6, {"6414243"}, "ABC",
                    "[DOSYA ALIMI HATALI] sonuc.bin isimli dosya gelen verilerle kaydedildi, ancak 6 bayt "
                    "bildirilmişti, 3 bayt geldi (3 bayt eksik)."},
        OutcomeCase{"ANonHexDigit", 3, {"64G4243"}, std::string("\x40\x42\x43", 3),
                    "[DOSYA ALIMI HATALI] sonuc.bin isimli dosya gelen verilerle kaydedildi, ancak 1 veri "
                    "paketi bozuk geldi."},
        OutcomeCase{"APayloadOfTheWrongLength", 3, {"64", "6414243"}, "ABC",
                    "[DOSYA ALIMI HATALI] sonuc.bin isimli dosya gelen verilerle kaydedildi, ancak 1 veri "
                    "paketi bozuk geldi."},
        // A legacy sender reads its file to the end: what the file grew by while it was sent is its own.
        OutcomeCase{"MoreThanAnnounced", 3, {"6414243", "644"}, "ABCD",
                    "[DOSYA ALIMI TAMAM] sonuc.bin isimli dosya kaydedildi: bildirilen 3 bayt yerine 4 bayt "
                    "geldi (1 bayt fazla)."},
        OutcomeCase{"MoreThanAnnouncedAndDamaged", 3, {"6414243", "644", "6x"}, "ABCD",
                    "[DOSYA ALIMI HATALI] sonuc.bin isimli dosya gelen verilerle kaydedildi, ancak 3 bayt "
                    "bildirilmişti, 4 bayt geldi (1 bayt fazla); 1 veri paketi bozuk geldi."},
        OutcomeCase{"FewerAndDamaged", 9, {"6414243", "6x"}, "ABC",
                    "[DOSYA ALIMI HATALI] sonuc.bin isimli dosya gelen verilerle kaydedildi, ancak 9 bayt "
                    "bildirilmişti, 3 bayt geldi (6 bayt eksik); 1 veri paketi bozuk geldi."}),
    [](const auto& named) { return std::string(named.param.name); });

// The packets of a file of `bytes`, 3 bytes each and the last one shorter, as a sender that reads
// its file to the end sends them.
std::vector<std::string> DataPackets(std::string_view bytes) {
  std::vector<std::string> packets;
  for (std::size_t at = 0; at < bytes.size(); at += kMaxDataBytes) {
    packets.push_back(EncodeDataPacket(0, bytes.substr(at, kMaxDataBytes)));
  }
  return packets;
}

// A file that grew while it was sent: the packet that straddles the announced size is written whole,
// also when the line delivers it in two pieces split where the announced size ends.
struct BeyondCase {
  const char* name;
  std::uint32_t announced;
  std::size_t splitAt;  // each packet arrives in two pieces split here; 0: whole
};

class DownloadBeyondTest : public DownloadTest, public testing::WithParamInterface<BeyondCase> {};

TEST_P(DownloadBeyondTest, BytesPastTheAnnouncedSizeAreStoredAndTheCloseSaysHowMany) {
  const BeyondCase& c = GetParam();
  const std::string grown = "ABCDEFGHIJKLMNOPQRST";
  Announce("uzayan.log", c.announced);
  for (const std::string& packet : DataPackets(grown)) {
    const std::size_t answers = receiver.link.written().size();
    if (c.splitAt != 0 && packet.size() > c.splitAt) {
      peer.Write(packet.substr(0, c.splitAt));
      cable.Pump();
      peer.Write(packet.substr(c.splitAt));
    } else {
      peer.Write(packet);
    }
    cable.PumpAll(16);
    peer.ReadAll();
    EXPECT_EQ(receiver.link.written().size(), answers + 1) << packet;
  }
  Send("51");
  EXPECT_EQ(Content(folders.a() / "uzayan.log"), grown);
  EXPECT_EQ(Log().back(), "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] uzayan.log isimli dosya kaydedildi: bildirilen " +
                              std::to_string(c.announced) + " bayt yerine 20 bayt geldi (" +
                              std::to_string(20 - c.announced) + " bayt fazla).");
  EXPECT_TRUE(receiver.session.exchangeState().rxPending.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Straddles, DownloadBeyondTest,
    testing::Values(BeyondCase{"OneByteLeft", 10, 0}, BeyondCase{"OneByteLeftInPieces", 10, 3},
                    BeyondCase{"TwoBytesLeft", 11, 0}, BeyondCase{"TwoBytesLeftInPieces", 11, 5}),
    [](const auto& named) { return std::string(named.param.name); });

// Packets that cannot carry bytes, of every such length from 2 to 8 characters and ending in digits
// that are kinds of their own, among good ones: the file holds the good bytes and nothing else.
TEST_F(DownloadTest, MalformedDataPacketsAmongGoodOnesWriteNothingAndGetOneAnswerEach) {
  const std::string good = "Her paket tek cevap alir";  // 24 bytes
  const std::vector<std::string> malformed = {"64",     "6445",     "641A",     "641425",
                                              "64142A", "64142434", "64142439", "6414243A"};
  const std::vector<std::string> goodPackets = DataPackets(good);
  ASSERT_EQ(goodPackets.size(), malformed.size());
  Announce("karisik.bin", static_cast<std::uint32_t>(good.size()));
  for (std::size_t i = 0; i < goodPackets.size(); ++i) {
    for (const std::string& packet : {goodPackets[i], malformed[i]}) {
      const std::size_t answers = receiver.link.written().size();
      Send(packet);
      EXPECT_EQ(receiver.link.written().size(), answers + 1) << packet;
    }
  }
  Send("51");
  EXPECT_EQ(Content(folders.a() / "karisik.bin"), good);
  EXPECT_EQ(Log().back(), "[DEBUG][SLOT1][DOSYA ALIMI HATALI] karisik.bin isimli dosya gelen verilerle kaydedildi, "
                          "ancak 8 veri paketi bozuk geldi.");
}

// A numbered variant never replaces a file on disk: "rapor (2).txt" exists, so "rapor (3).txt" it is.
TEST_F(DownloadTest, ANumberedVariantSkipsAFileOfThatNameOnDisk) {
  std::ofstream(folders.a() / "rapor (2).txt") << "dokunulmaz";
  Announce("rapor.txt", 1);
  Announce("C:\\rapor.txt", 1);
  EXPECT_EQ(Slot(2).path, "rapor (3).txt");
  for (const char* packet : {"631", "732", "51", "52"}) Send(packet);
  EXPECT_EQ(Content(folders.a() / "rapor (2).txt"), "dokunulmaz");
  EXPECT_EQ(Content(folders.a() / "rapor (3).txt"), "2");
}

// Bytes received reach the system while the transfer goes on, not only at its close, so a receiver
// that is killed keeps them.
TEST_F(DownloadTest, ReceivedBytesReachTheFileWithinTheFlushTime) {
  Announce("akan.bin", 600);
  const SteadyTime written = cable.timers().Now();
  Send("6414243");  // the slot stays open: the bytes would wait in its buffer for the close
  EXPECT_EQ(Content(folders.a() / "akan.bin"), "ABC");
  EXPECT_LE(cable.timers().Now() - written, DownloadSlots::kFlushAfter);
}

}  // namespace
