// The receiving side of the fast mode: the names files are stored under, and the closing lines,
// where the announced size, the close's count and its CRC-32 each decide and the line names what
// did not match. What the sender is told of each file goes with them.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "files/posix_file_access.h"
#include "tests/support/lone_transfer.h"
#include "tests/support/no_legacy_sends.h"
#include "tests/support/recording_wires.h"
#include "tests/support/stepped_timers.h"
#include "tests/support/temp_folders.h"
#include "transfer/file_check.h"
#include "transfer/partial_files.h"
#include "transfer/transfer.h"

namespace {

const std::string kBytes = "ABC";
// This is what an honest sender closes with after sending kBytes. The mismatch cases below change
// one or both of its fields, and the resume tests expect it as the check of the kept prefix.
const FileCheck kArrived{.length = 3, .crc32 = 0xA3830348};  // CRC-32 of "ABC"

// One end's transfer in a temporary working folder, its downloads opened as the fast mode opens them.
class FastDownload : public testing::Test, protected LoneTransfer {
 protected:
  // One recorder fills both wire roles, so what the transfer tells the sender ends up in
  // wires.told.
  FastDownload() { transfer.UseWires(wires, wires); }

  RecordingWires wires;
};

// A case takes one of three shapes. An accepted name has stored alone, a refused one has an empty
// stored and a refusal, and a name already occupied on disk has both stored and taken.
struct NameCase {
  const char* what;
  std::string announced;  // UTF-8, as the fast mode carries it
  std::string stored;     // empty when the file is refused
  std::string refusal;    // what the sender is told then
  std::string taken = {};  // the name the whole file takes when something on disk has `stored`
};

// GoogleTest finds this by argument-dependent lookup and prints the description in place of the
// raw bytes of the struct.
void PrintTo(const NameCase& c, std::ostream* out) { *out << c.what; }

class FastNames : public FastDownload, public testing::WithParamInterface<NameCase> {
 protected:
  // Puts the obstacles in place before any file is announced: a folder, a symbolic link, an
  // ordinary file, and a folder where a partial file would go.
  FastNames() {
    std::filesystem::create_directory(folders.a() / "klasor");
    // The link's target does not exist, so a file appearing there later would show that the link
    // had been followed.
    std::filesystem::create_symlink(folders.outside() / "hedef", folders.a() / "baglanti");
    std::ofstream(folders.a() / "var.txt") << "eski";
    // A partial is named with a leading dot and the suffix .seriaktar-part. This folder therefore
    // blocks the partial of gizli, although the name gizli itself is free.
    std::filesystem::create_directory(folders.a() / ".gizli.seriaktar-part");
  }
};

// Size, data and closing check agree in every case, so the name alone decides the outcome.
TEST_P(FastNames, AreStoredOrRefusedAsTheDocumentSays) {
  const NameCase& c = GetParam();
  transfer.OpenDownload(0, {3, c.announced});
  // Data and close are delivered even when the name was refused. The sender must still be told
  // exactly once, so neither call may add a second answer.
  transfer.WriteDownloadData(0, kBytes, true);
  transfer.CloseDownload(0, DownloadEnd{.sent = kArrived});
  if (c.stored.empty()) {
    const std::vector<RecordingWires::Told> told = {{0, FileOutcome::NotStored, c.refusal}};
    EXPECT_EQ(wires.told, told);
    EXPECT_FALSE(std::filesystem::exists(folders.outside() / "hedef"));
    return;
  }
  // The opening line shows the name asked for even when it is occupied; the numbered name appears
  // only in the closing lines.
  EXPECT_EQ(window.log.front(), "[DEBUG][SLOT1][DOSYA KABUL] " + c.stored + " isimli dosyanın alımı başladı.");
  EXPECT_EQ(Content(folders.a() / (c.taken.empty() ? c.stored : c.taken)), kBytes);
  if (!c.taken.empty()) {
    EXPECT_EQ(window.log.back(), "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] " + c.taken + " isimli dosya başarıyla kaydedildi.");
    // The explanation of the new name comes just before the usual closing line, which already uses
    // the name taken.
    EXPECT_EQ(window.log[window.log.size() - 2], "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] " + c.stored +
                                                     " adında bir dosya zaten vardı; ona dokunulmadı, gelen dosya " +
                                                     c.taken + " adını aldı.");
    EXPECT_FALSE(std::filesystem::exists(folders.outside() / "hedef"));
    // This holds for each case with a taken name, not only the one that announces var.txt, because
    // the constructor creates that file every time.
    EXPECT_EQ(Content(folders.a() / "var.txt"), "eski");
  }
  // The sender hears plain success with an empty reason, even when the file was stored under a
  // numbered name.
  const std::vector<RecordingWires::Told> told = {{0, FileOutcome::Stored, ""}};
  EXPECT_EQ(wires.told, told);
}

// The argument is the name as displayed, not as announced. Control characters become question
// marks, one per character: the two bytes C2 85 encode one C1 control and give a single mark. When
// the last component is empty or a dot, the whole announced path is shown, as with "a/."; a hidden
// file shows only its last component.
std::string RefusedName(const std::string& shown) {
  return "Geçersiz dosya adı {" + shown + "}: boş, \".\" ile başlıyor, kontrol karakteri içeriyor ya da 255 bayttan uzun";
}

std::string NotAFile(const std::string& name) {
  return "Dosya çalışma klasöründe oluşturulamadı {" + name + "}: bu adda düzenli dosya olmayan bir öğe var";
}

// One replacement stands for each undecodable byte, not for each broken sequence: the cut
// character E2 82 gives two and the surrogate ED A0 80 gives three.
const std::string kReplacement = "\xEF\xBF\xBD";  // U+FFFD

// The limit is counted in bytes: 255 pass and 256 are refused. The NUL case passes its length of 6
// explicitly, since a plain literal would end at the NUL, and the overlong slash literal is split
// so that the b is not read as another hex digit. The descriptions contain spaces, which test
// names cannot, so they appear only through PrintTo.
INSTANTIATE_TEST_SUITE_P(
    Names, FastNames,
    testing::Values(NameCase{"a path's last component", "/home/ali/rapor.txt", "rapor.txt", ""},
                    NameCase{"after a backslash too", "C:\\Belgeler\\not.txt", "not.txt", ""},
                    NameCase{"after the last of either", "a\\b/c\\son.bin", "son.bin", ""},
                    NameCase{"letters outside Windows-1254", "/tmp/Привет 📦.txt", "Привет 📦.txt", ""},
                    NameCase{"an empty last component", "klasor/", "", RefusedName("klasor/")},
                    NameCase{"a dot", "a/.", "", RefusedName("a/.")}, NameCase{"two dots", "..", "", RefusedName("..")},
                    NameCase{"a hidden file", "/home/ali/.bashrc", "", RefusedName(".bashrc")},
                    NameCase{"a NUL", std::string("nul\0ad", 6), "", RefusedName("nul?ad")},
                    NameCase{"CR and LF", "satir\r\n", "", RefusedName("satir??")},
                    NameCase{"DEL", "sil\x7F", "", RefusedName("sil?")},
                    NameCase{"a C1 control", "c1\xC2\x85", "", RefusedName("c1?")},
                    NameCase{"255 bytes", std::string(255, 'u'), std::string(255, 'u'), ""},
                    NameCase{"256 bytes", std::string(256, 'u'), "", RefusedName(std::string(256, 'u'))},
                    NameCase{"a byte that begins no character", "k\xFFt.txt", "k" + kReplacement + "t.txt", ""},
                    NameCase{"a cut character", "\xE2\x82.txt", kReplacement + kReplacement + ".txt", ""},
                    NameCase{"an overlong slash, which is no separator", "a\xC0\xAF" "b", "a" + kReplacement + kReplacement + "b", ""},
                    NameCase{"a surrogate", "s\xED\xA0\x80", "s" + kReplacement + kReplacement + kReplacement, ""},
                    NameCase{"an existing folder", "/x/klasor", "klasor", "", "klasor (2)"},
                    NameCase{"an existing symbolic link", "baglanti", "baglanti", "", "baglanti (2)"},
                    NameCase{"an existing file, kept", "var.txt", "var.txt", "", "var (2).txt"},
                    NameCase{"a folder of the partial's name", "/x/gizli", "", NotAFile("gizli")}));

// The peer's reason is its own text: its control characters and bytes that are not UTF-8 cannot
// make the sender's line look like another.
TEST_F(FastDownload, ThePeersReasonIsShownSafely) {
  // The upload has to occupy a slot before the peer can refuse it, so the file is dropped and the
  // request served first.
  transfer.OnFilesDropped({folders.Put("giden.bin", "abc")});
  transfer.ServeBrowseRequests();
  // The reference is read again after FinishUpload for the expected line, so the freed slot must
  // keep its path.
  const UploadSlot& upload = transfer.transferSlots().uploads[0];
  ASSERT_TRUE(upload.active && upload.size == 3);
  // CR and LF must turn into question marks and the byte FF into U+FFFD. The forged tag then stays
  // inside the sender's own line instead of beginning a new one.
  transfer.FinishUpload(0, {.outcome = FileOutcome::NotStored, .reason = "dolu\r\n[DEBUG] sahte\xFF", .stopped = true});
  EXPECT_EQ(window.log.back(), "[DEBUG][SLOT1][DOSYA YOLLAMA HATASI] " + upload.path +
                                   " isimli dosya karşı tarafta kaydedilemedi (dolu??[DEBUG] sahte" + kReplacement +
                                   "); dosyanın yollanması durduruldu.");
  EXPECT_FALSE(upload.active);
}

// The told outcome does double duty: it is what the sender must hear, and it selects which files
// the test expects on disk.
struct CloseCase {
  const char* name;
  std::uint64_t announced;
  std::optional<FileCheck> sent;  // none: a new announcement ended the file
  std::string line;               // after "[DEBUG][SLOT1][DOSYA ALIMI "
  FileOutcome told;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class FastClose : public FastDownload, public testing::WithParamInterface<CloseCase> {};

TEST_P(FastClose, TheLineNamesWhatDidNotMatch) {
  const CloseCase& c = GetParam();
  // A full path is announced, while the log lines and the files on disk use its last component.
  transfer.OpenDownload(0, {c.announced, "/home/ali/sonuc.bin"});
  transfer.WriteDownloadData(0, kBytes, true);
  transfer.CloseDownload(0, DownloadEnd{.sent = c.sent});
  const bool stored = c.told == FileOutcome::Stored;
  // A file that is not whole stays a partial, for a later resume.
  const std::string kept = stored ? "" : " Gelen kısım {.sonuc.bin.seriaktar-part} yarım dosyası olarak saklandı; "
                                         "dosya yeniden yollanırsa kaldığı yerden sürer.";
  EXPECT_EQ(window.log.back(), "[DEBUG][SLOT1][DOSYA ALIMI " + c.line + kept);
  const std::vector<RecordingWires::Told> told = {{0, c.told, ""}};
  EXPECT_EQ(wires.told, told);
  // A whole file appears under its own name and leaves no record behind. Any other close leaves
  // the bytes in the partial with an .info record beside it, and nothing under the final name.
  EXPECT_EQ(Content(folders.a() / (stored ? "sonuc.bin" : ".sonuc.bin.seriaktar-part")), kBytes);
  EXPECT_EQ(std::filesystem::exists(folders.a() / "sonuc.bin"), stored);
  EXPECT_EQ(std::filesystem::exists(folders.a() / ".sonuc.bin.seriaktar-part.info"), !stored);
}

// Both fragments continue the prefix that the test itself supplies, so they begin inside the
// bracketed tag. They are character arrays, which is why the cases wrap them in std::string before
// adding text.
constexpr char kStoredWith[] = "HATALI] sonuc.bin isimli dosya gelen verilerle kaydedildi, ancak ";
constexpr char kNotTheSame[] = "HATALI] sonuc.bin isimli dosya gelen verilerle kaydedildi, ancak içeriği gönderilen dosyayla uyuşmuyor (";

// Each case spoils one condition, or both parts of the check at once. ShortBy2To28 announces
// 268435459 bytes: cut to 28 bits that would read as 3 and look complete. From 2 to the 63rd
// upwards a signed size would turn negative, so those cases pin both the logged size and the
// subtraction. CrcWrong flips only the lowest bit of the checksum.
INSTANTIATE_TEST_SUITE_P(
    Closes, FastClose,
    testing::Values(
        CloseCase{"Whole", 3, kArrived, "TAMAM] sonuc.bin isimli dosya başarıyla kaydedildi.", FileOutcome::Stored},
        // The close's count and CRC-32 match, but the file is not the size announced.
        CloseCase{"ShortOfItsSize", 5, kArrived, std::string(kStoredWith) + "5 bayt bildirilmişti, 3 bayt geldi (2 bayt eksik).",
                  FileOutcome::NotWhole},
        // The 64-bit size is whole: no legacy size header's 28 bits.
        CloseCase{"ShortBy2To28", (std::uint64_t{1} << 28) + 3, kArrived,
                  std::string(kStoredWith) + "268435459 bayt bildirilmişti, 3 bayt geldi (268435456 bayt eksik).",
                  FileOutcome::NotWhole},
        // Unsigned, logged as the number sent.
        CloseCase{"SizeBelow2To63", (std::uint64_t{1} << 63) - 1, kArrived,
                  std::string(kStoredWith) + "9223372036854775807 bayt bildirilmişti, 3 bayt geldi (9223372036854775804 bayt eksik).",
                  FileOutcome::NotWhole},
        CloseCase{"Size2To63", std::uint64_t{1} << 63, kArrived,
                  std::string(kStoredWith) + "9223372036854775808 bayt bildirilmişti, 3 bayt geldi (9223372036854775805 bayt eksik).",
                  FileOutcome::NotWhole},
        CloseCase{"LargestSize", UINT64_MAX, kArrived,
                  std::string(kStoredWith) + "18446744073709551615 bayt bildirilmişti, 3 bayt geldi (18446744073709551612 bayt eksik).",
                  FileOutcome::NotWhole},
        CloseCase{"CountWrongCrcRight", 3, FileCheck{.length = 4, .crc32 = kArrived.crc32},
                  std::string(kNotTheSame) + "bayt sayısı tutmadı: karşı taraf 4 bayt yolladığını bildirdi, 3 bayt geldi).",
                  FileOutcome::NotWhole},
        CloseCase{"CrcWrong", 3, FileCheck{.length = 3, .crc32 = kArrived.crc32 ^ 1}, std::string(kNotTheSame) + "CRC-32 tutmadı).",
                  FileOutcome::NotWhole},
        CloseCase{"BothWrong", 3, FileCheck{.length = 2, .crc32 = 0},
                  std::string(kNotTheSame) + "bayt sayısı ve CRC-32 tutmadı: karşı taraf 2 bayt yolladığını bildirdi, 3 bayt geldi).",
                  FileOutcome::NotWhole},
        CloseCase{"NeverClosed", 3, std::nullopt,
                  std::string(kStoredWith) + "karşı taraf dosyayı kapatmadan aynı slotta yeni bir dosya duyurdu.",
                  FileOutcome::NotWhole}),
    [](const testing::TestParamInfo<CloseCase>& tested) { return tested.param.name; });

// The line is lost mid-file: each file in flight says so and is kept for later, a file already on
// disk under the name stays untouched, and the uploads go first in the queue once the peer is back.
TEST_F(FastDownload, ALostLineKeepsEveryFileForLater) {
  // The finished file would want this name, so the test can show that an interrupted download does
  // not touch its holder.
  std::ofstream(folders.a() / "var.txt") << "eski";
  const std::string outgoing = folders.Put("giden.bin", "abcdef");
  transfer.OnFilesDropped({outgoing});
  transfer.ServeBrowseRequests();
  // Uploads and downloads have separate slot arrays, so index 0 is in use in both directions at
  // once. Six bytes are announced and three arrive.
  transfer.OpenDownload(0, {6, "var.txt"});
  transfer.WriteDownloadData(0, kBytes, true);
  transfer.LinkLost();
  EXPECT_FALSE(transfer.transferSlots().uploads[0].active);
  EXPECT_FALSE(transfer.transferSlots().downloads[0].active);
  // The order is part of the expectation: the interrupted upload is logged before the interrupted
  // download.
  const std::vector<std::string> cut(window.log.end() - 2, window.log.end());
  const std::vector<std::string> expected = {
      "[DEBUG][SLOT1][DOSYA YOLLAMA YARIDA KALDI] " + outgoing + " isimli dosyanın yollanması yarıda kaldı: karşı "
      "tarafla bağlantı koptu, 6 baytın 0 baytı yollanmıştı. Karşı taraf dönünce yeniden yollanacak.",
      "[DEBUG][SLOT1][DOSYA ALIMI YARIDA KALDI] var.txt isimli dosyanın alımı yarıda kaldı: karşı tarafla bağlantı "
      "koptu, 6 baytın 3 baytı alınmıştı. Yarım dosya saklandı; dosya yeniden yollanırsa kaldığı yerden sürer."};
  EXPECT_EQ(cut, expected);
  EXPECT_EQ(Content(folders.a() / "var.txt"), "eski");
  EXPECT_EQ(Content(folders.a() / ".var.txt.seriaktar-part"), kBytes);
  EXPECT_TRUE(std::filesystem::exists(folders.a() / ".var.txt.seriaktar-part.info"));

  // This file is dropped while the line is still down, so it competes with the interrupted upload
  // for the head of the queue.
  transfer.OnFilesDropped({folders.Put("sonraki.bin", "x")});
  transfer.LinkBack();
  // Asserted, not merely expected, because front on an empty queue is undefined.
  ASSERT_FALSE(transfer.transferSlots().queuedUploads.empty());
  EXPECT_EQ(transfer.transferSlots().queuedUploads.front().path, outgoing);
}

// A receiver started again in the same folder finds the part an earlier run kept, and goes on after it.
TEST_F(FastDownload, ANewRunInTheSameFolderOffersThePartKept) {
  // The last argument is the source file's modification time. It has to be the same in the second
  // run for the part to be offered.
  transfer.OpenResumableDownload(0, {6, "yarim.bin"}, 7);
  transfer.StartDownload(0, 0);
  transfer.WriteDownloadData(0, kBytes, true);
  // Ends the first run without closing the download, which leaves the three bytes as a partial.
  transfer.CloseFiles();

  // The second transfer has its own window, so its log holds nothing from the first run, but it
  // works through the same files.
  FakeWindow laterWindow;
  Transfer later{legacy, laterWindow, laterWindow, files, timers};
  later.UseWires(wires, wires);
  // Size, name and modification time repeat those of the first run. The offer states how much is
  // kept, 3 bytes, and their CRC-32.
  EXPECT_EQ(later.OpenResumableDownload(0, {6, "yarim.bin"}, 7), (KeptPart{.state = KeptPart::State::Kept, .prefix = kArrived}));
  // Starts at byte 3, exactly where the offered prefix ends.
  later.StartDownload(0, 3);
  later.WriteDownloadData(0, "DEF", true);
  FileCheck whole;
  // The closing check covers all six bytes, not just the three sent in this run, so the receiver's
  // running check must carry on from the kept prefix.
  AddToCheck(whole, "ABCDEF");
  later.CloseDownload(0, DownloadEnd{.sent = whole});
  EXPECT_EQ(Content(folders.a() / "yarim.bin"), "ABCDEF");
  EXPECT_EQ(laterWindow.log.back(), "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] yarim.bin isimli dosya başarıyla kaydedildi.");
  // The stored file takes the announced modification time, here 7 nanoseconds after the Unix
  // epoch.
  EXPECT_EQ(std::chrono::file_clock::to_sys(std::filesystem::last_write_time(folders.a() / "yarim.bin")).time_since_epoch(),
            std::chrono::nanoseconds(7));
}

// The sender may start only where the offered part ends, or from the first byte.
TEST_F(FastDownload, AStartWhereNoKeptPartEndsRefusesTheFile) {
  // The record is written by hand in place of an earlier run. Its size, time and name match the
  // announcement below, so the part is offered and only the starting point is at fault.
  const PartialRecord record{.size = 6, .modified = 7, .name = "ikinci.bin"};
  std::ofstream(folders.a() / ".ikinci.bin.seriaktar-part.info") << EncodeRecord(record);
  std::ofstream(folders.a() / ".ikinci.bin.seriaktar-part") << kBytes;
  EXPECT_EQ(transfer.OpenResumableDownload(0, {6, "ikinci.bin"}, 7),
            (KeptPart{.state = KeptPart::State::Kept, .prefix = kArrived}));
  // Offset 2 is neither 0 nor 3, the end of the offered part. Accepting it would put the sender's
  // bytes at a place the receiver never proposed.
  transfer.StartDownload(0, 2);
  EXPECT_EQ(window.log.back(), "[DEBUG][SLOT1][DOSYA KABUL HATASI] Karşı taraf {ikinci.bin} dosyasını önerilmeyen bir "
                               "yerden (2. bayttan) sürdürmek istedi. Gelen veriler kaydedilmeyecek.");
  // The sender is told as soon as the start is refused, before any data or close arrives.
  ASSERT_EQ(wires.told.size(), 1u);
  EXPECT_EQ(wires.told[0].outcome, FileOutcome::NotStored);
  // The refusal leaves the kept part as it was, neither cut to 2 bytes nor removed.
  EXPECT_EQ(Content(folders.a() / ".ikinci.bin.seriaktar-part"), kBytes);
}

}  // namespace
