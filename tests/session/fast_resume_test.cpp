// A file cut in the fast mode goes on where the receiver's kept part ends once that part is shown
// to be the file's own start; otherwise it goes again from its first byte, and both ends say why.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <ostream>
#include <string>

#include "files/posix_file_access.h"
#include "session/fast_end.h"
#include "tests/support/session_pair.h"
#include "tests/support/temp_folders.h"

namespace {

namespace fs = std::filesystem;

constexpr SessionOptions kFast{.fastMode = true};
constexpr std::size_t kSize = 300'000;
constexpr char kPartial[] = ".buyuk.bin.seriaktar-part";

bool Logged(const SessionEnd& end, const std::string& line) {
  return std::count(end.window.log.begin(), end.window.log.end(), line) == 1;
}

bool AnyLineHas(const SessionEnd& end, const std::string& part) {
  return std::any_of(end.window.log.begin(), end.window.log.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// Both ends in the fast mode on a fresh cable, each run of the program a new pair in the same folders.
class FastResume : public testing::Test {
 protected:
  FastResume() : path(folders.Put("buyuk.bin", content)) {}

  // `aResumes`: a is of a build without resuming.
  void Connect(bool aResumes = true) {
    pair.reset();
    SessionOptions optionsA = kFast;
    optionsA.resumes = aResumes;
    pair.emplace(filesA, filesB, optionsA, kFast);
    pair->Load();
    pair->Turns(200);
    ASSERT_NE(pair->a.session.fast(), nullptr);
  }
  void Send() {
    pair->a.window.fileAnswers.push_back(path);
    pair->a.session.OnBrowseClicked();
  }
  void RunUntil(const std::function<bool()>& done) {
    for (std::size_t step = 0; step < 4'000'000 && !done(); ++step) pair->Turns(1);
    ASSERT_TRUE(done());
  }
  // Sends the file and ends both programs once b has received a third of it; what b kept.
  std::uint64_t SendAndCut() {
    Connect();
    Send();
    RunUntil([&] { return pair->b.session.transferSlots().downloads[0].received.length >= kSize / 3; });
    pair.reset();
    return fs::file_size(folders.b() / kPartial);
  }
  // Sends the file again in a new run, until b has stored it.
  void SendAgain(bool aResumes = true) {
    Connect(aResumes);
    Send();
    RunUntil([&] { return AnyLineHas(pair->b, "[DOSYA ALIMI") && AnyLineHas(pair->a, "[DOSYA YOLLAMA TAMAM]"); });
  }
  std::uint64_t FileBytesSent() const { return pair->a.session.fast()->session().counters().fileBytesSent; }
  std::string SavedLine(const std::string& name) const {
    return "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] " + name + " isimli dosya başarıyla kaydedildi.";
  }
  void ExpectNoPartialLeft() const {
    EXPECT_FALSE(fs::exists(folders.b() / kPartial));
    EXPECT_FALSE(fs::exists(folders.b() / (std::string(kPartial) + ".info")));
  }

  TempFolders folders;
  std::string content = RandomBytes(kSize, 5);
  std::string path;
  PosixFileAccess filesA{folders.a().string()};
  PosixFileAccess filesB{folders.b().string()};
  std::optional<SessionPair> pair;
};

// Both programs ended mid-file; the user sends the same file again: only the rest crosses, the
// whole file is checked, and it takes the sender's date.
TEST_F(FastResume, TheSameFileSentAgainGoesOnWhereTheReceiverStopped) {
  const std::uint64_t kept = SendAndCut();
  ASSERT_GT(kept, 0u);
  ASSERT_FALSE(fs::exists(folders.b() / "buyuk.bin"));
  SendAgain();
  EXPECT_EQ(FileBytesSent(), kSize - kept);
  EXPECT_TRUE(Content(folders.b() / "buyuk.bin") == content);
  EXPECT_TRUE(Logged(pair->b, SavedLine("buyuk.bin")));
  EXPECT_TRUE(Logged(pair->b, "[DEBUG][SLOT1][DOSYA KABUL] buyuk.bin isimli dosyanın alımı kaldığı yerden sürüyor: ilk " +
                                  std::to_string(kept) + " baytı saklanmıştı, kalan " + std::to_string(kSize - kept) +
                                  " bayt alınacak."));
  EXPECT_TRUE(Logged(pair->a, "[DEBUG][SLOT1][DOSYA YOLLAMA] " + path +
                                  " isimli dosyanın yollanması kaldığı yerden sürüyor: karşı tarafta ilk " +
                                  std::to_string(kept) + " baytı var ve uyuşuyor, kalan " +
                                  std::to_string(kSize - kept) + " bayt yollanacak."));
  EXPECT_TRUE(Logged(pair->a, "[DEBUG][SLOT1][DOSYA YOLLAMA TAMAM] " + path + " isimli dosya başarıyla yollandı."));
  EXPECT_EQ(fs::last_write_time(folders.b() / "buyuk.bin"), fs::last_write_time(path));
  ExpectNoPartialLeft();
}

// A whole file of the name is never touched by a cut transfer, nor replaced by the whole new one.
TEST_F(FastResume, AFileAlreadyThereIsLeftAsItIs) {
  std::ofstream(folders.b() / "buyuk.bin") << "eski";
  SendAndCut();
  EXPECT_EQ(Content(folders.b() / "buyuk.bin"), "eski");
  SendAgain();
  EXPECT_EQ(Content(folders.b() / "buyuk.bin"), "eski");
  EXPECT_TRUE(Content(folders.b() / "buyuk (2).bin") == content);
  EXPECT_TRUE(Logged(pair->b, "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] buyuk.bin adında bir dosya zaten vardı; ona "
                              "dokunulmadı, gelen dosya buyuk (2).bin adını aldı."));
  EXPECT_TRUE(Logged(pair->b, SavedLine("buyuk (2).bin")));
}

struct ChangeCase {
  const char* name;
  std::function<void(const std::string& path, std::string& content)> change;  // keeps the date unless told
  const char* receiverWhy;
  const char* senderWhy;
};

void PrintTo(const ChangeCase& c, std::ostream* out) { *out << c.name; }

class ChangedFile : public FastResume, public testing::WithParamInterface<ChangeCase> {};

// The file changed between the runs: it goes again whole, and both ends say why.
TEST_P(ChangedFile, StartsAgainFromItsFirstByte) {
  SendAndCut();
  const fs::file_time_type date = fs::last_write_time(path);
  GetParam().change(path, content);
  if (fs::last_write_time(path) != date + std::chrono::hours(1)) fs::last_write_time(path, date);
  SendAgain();
  EXPECT_EQ(FileBytesSent(), content.size());
  EXPECT_TRUE(Content(folders.b() / "buyuk.bin") == content);
  EXPECT_TRUE(Logged(pair->b, "[DEBUG][SLOT1][DOSYA KABUL] buyuk.bin isimli dosyanın saklanan yarım kısmı " +
                                  std::string(GetParam().receiverWhy) + "; dosya baştan alınıyor."));
  EXPECT_TRUE(Logged(pair->a, "[DEBUG][SLOT1][DOSYA YOLLAMA] " + path +
                                  " isimli dosyanın karşı tarafta saklanan yarım kısmı " + GetParam().senderWhy +
                                  "; dosya baştan yollanıyor."));
  EXPECT_TRUE(Logged(pair->b, SavedLine("buyuk.bin")));
  ExpectNoPartialLeft();
}

void Write(const std::string& path, const std::string& content) { std::ofstream(path, std::ios::binary) << content; }

INSTANTIATE_TEST_SUITE_P(
    Changes, ChangedFile,
    testing::Values(
        ChangeCase{"ABytePartOfTheKeptStart",
                   [](const std::string& path, std::string& content) {
                     content[10] = static_cast<char>(content[10] ^ 1);
                     Write(path, content);
                   },
                   "gönderilen dosyanın başıyla uyuşmadı (CRC-32 tutmadı)", "dosyanın başıyla uyuşmadı (CRC-32 tutmadı)"},
        ChangeCase{"ItsSize",
                   [](const std::string& path, std::string& content) {
                     content += "x";
                     Write(path, content);
                   },
                   "gönderilen dosyanın başka bir sürümüne ait (boyutu ya da tarihi farklı)",
                   "dosyanın başka bir sürümüne ait (boyutu ya da tarihi farklı)"},
        ChangeCase{"ItsDate",
                   [](const std::string& path, std::string&) {
                     fs::last_write_time(path, fs::last_write_time(path) + std::chrono::hours(1));
                   },
                   "gönderilen dosyanın başka bir sürümüne ait (boyutu ya da tarihi farklı)",
                   "dosyanın başka bir sürümüne ait (boyutu ya da tarihi farklı)"}),
    [](const testing::TestParamInfo<ChangeCase>& tested) { return tested.param.name; });

// A sender of a build without resuming sends the file as it always did, from its first byte.
TEST_F(FastResume, ASenderThatDoesNotResumeSendsTheWholeFile) {
  SendAndCut();
  SendAgain(false);
  EXPECT_EQ(FileBytesSent(), kSize);
  EXPECT_TRUE(Content(folders.b() / "buyuk.bin") == content);
  EXPECT_FALSE(AnyLineHas(pair->b, "kaldığı yerden sürüyor"));
  EXPECT_FALSE(AnyLineHas(pair->a, "kaldığı yerden sürüyor"));
  EXPECT_TRUE(Logged(pair->b, SavedLine("buyuk.bin")));
  ExpectNoPartialLeft();
}

// As the program starts, partials left for a week are removed with their records, and said so.
TEST_F(FastResume, PartialsAWeekOldAreRemovedAtStart) {
  const auto put = [&](const std::string& name, std::chrono::hours age) {
    std::ofstream(folders.b() / name) << "yarım";
    fs::last_write_time(folders.b() / name, fs::file_time_type::clock::now() - age);
  };
  put(".eski.bin.seriaktar-part", std::chrono::hours(24 * 8));
  put(".eski.bin.seriaktar-part.info", std::chrono::hours(24 * 8));
  put(".yeni.bin.seriaktar-part", std::chrono::hours(24 * 6));
  put("eski.seriaktar-part", std::chrono::hours(24 * 8));  // not hidden: not a partial of this program's
  fs::create_directory(folders.b() / "tatil");
  put("tatil/.deniz.jpg.seriaktar-part", std::chrono::hours(24 * 8));
  fs::create_directory(folders.b() / ".gizli");  // no received file goes below a hidden folder
  put(".gizli/.x.seriaktar-part", std::chrono::hours(24 * 8));
  Connect();
  EXPECT_TRUE(Logged(pair->b, "[DEBUG][YARIM DOSYA] 2 yarım dosya bir haftadan eski olduğu için silindi: "
                              ".eski.bin.seriaktar-part, tatil/.deniz.jpg.seriaktar-part."));
  EXPECT_TRUE(fs::exists(folders.b() / ".gizli/.x.seriaktar-part"));
  EXPECT_FALSE(fs::exists(folders.b() / ".eski.bin.seriaktar-part"));
  EXPECT_FALSE(fs::exists(folders.b() / ".eski.bin.seriaktar-part.info"));
  EXPECT_TRUE(fs::exists(folders.b() / ".yeni.bin.seriaktar-part"));
  EXPECT_TRUE(fs::exists(folders.b() / "eski.seriaktar-part"));
}

}  // namespace
