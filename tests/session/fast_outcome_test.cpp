#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "files/posix_file_access.h"
#include "session/fast_end.h"
#include "tests/support/failing_files.h"
#include "tests/support/session_pair.h"
#include "tests/fast/undetected_error.h"
#include "tests/support/temp_folders.h"

namespace {

constexpr SessionOptions kFast{.fastMode = true};

bool Logged(const SessionEnd& end, const std::string& line) {
  return std::count(end.window.log.begin(), end.window.log.end(), line) == 1;
}

bool AnyLineHas(const SessionEnd& end, const std::string& part) {
  return std::any_of(end.window.log.begin(), end.window.log.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

// a's closing line of an upload, whatever it says.
bool UploadEnded(const SessionEnd& end) {
  return AnyLineHas(end, "[DOSYA YOLLAMA TAMAM]") || AnyLineHas(end, "[DOSYA YOLLAMA HATASI]");
}

// a sends files to b, whose working folder may fail as a test arranges.
class FileOutcome : public testing::Test {
 protected:
  FileOutcome() : pair(filesA, filesB, kFast, kFast) {}

  void Switch() {
    pair.Load();
    pair.Turns(200);
    ASSERT_NE(pair.a.session.fast(), nullptr);
  }
  std::string Send(const std::string& name, const std::string& content) {
    const std::string path = folders.Put(name, content);
    pair.a.window.fileAnswers.push_back(path);
    pair.a.session.OnBrowseClicked();
    return path;
  }
  template <typename Done>
  void RunUntil(Done done) {
    for (std::size_t step = 0; step < 2'000'000 && !done(); ++step) pair.Turns(1);
    ASSERT_TRUE(done());
  }
  static std::string SentLine(const std::string& path) {
    return "[DEBUG][SLOT1][DOSYA YOLLAMA TAMAM] " + path + " isimli dosya başarıyla yollandı.";
  }
  static std::string SavedLine(const std::string& name) {
    return "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] " + name + " isimli dosya başarıyla kaydedildi.";
  }

  TempFolders folders;
  PosixFileAccess filesA{folders.a().string()};
  PosixFileAccess realB{folders.b().string()};
  FailingFiles filesB{realB};
  SessionPair pair;
};

struct StoreCase {
  const char* name;
  std::function<void(FailingFiles&, const TempFolders&)> arrange;  // b's folder
  std::size_t size;
  const char* reason;  // as the sender's line gives it
  bool stopped;        // the file was still being sent when b told
};

void PrintTo(const StoreCase& c, std::ostream* out) { *out << c.name; }

class PeerCannotStore : public FileOutcome, public testing::WithParamInterface<StoreCase> {};

// The sender stops at once, never says "başarıyla", says why in its own closing line, and its slot
// is free: the next file in it arrives whole.
TEST_P(PeerCannotStore, TheSendersLineSaysSoAndWhy) {
  const StoreCase& c = GetParam();
  c.arrange(filesB, folders);
  Switch();
  const std::string path = Send("dolu.bin", RandomBytes(c.size, 3));
  const std::string notStored = "[DEBUG][SLOT1][DOSYA YOLLAMA HATASI] " + path +
                                " isimli dosya karşı tarafta kaydedilemedi (" + c.reason + ")" +
                                (c.stopped ? "; dosyanın yollanması durduruldu." : ".");
  RunUntil([&] { return UploadEnded(pair.a) && AnyLineHas(pair.b, "[DOSYA ALIMI"); });
  EXPECT_TRUE(Logged(pair.a, notStored)) << pair.a.window.log.back();
  EXPECT_FALSE(AnyLineHas(pair.a, "başarıyla yollandı"));
  EXPECT_TRUE(Logged(pair.b, "[DEBUG][SLOT1][DOSYA ALIMI HATASI] dolu.bin isimli dosya kaydedilemedi."));
  const std::uint64_t sent = pair.a.session.fast()->session().counters().fileBytesSent;
  EXPECT_EQ(sent < c.size / 2, c.stopped) << sent;

  filesB.readOnly = false;
  const std::string next = RandomBytes(3000, 4);
  const std::string nextPath = Send("sonraki.bin", next);
  RunUntil([&] { return Logged(pair.a, SentLine(nextPath)); });
  EXPECT_TRUE(Logged(pair.b, SavedLine("sonraki.bin")));
  EXPECT_EQ(Content(folders.b() / "sonraki.bin"), next);
}

void DiskFull(FailingFiles& files, const TempFolders&) { files.diskFullAfter[".dolu.bin.seriaktar-part"] = 20'000; }
void ReadOnly(FailingFiles& files, const TempFolders&) { files.readOnly = true; }
// A folder of the partial's name: the file cannot be written.
void FolderOfThatName(FailingFiles&, const TempFolders& folders) {
  std::filesystem::create_directory(folders.b() / ".dolu.bin.seriaktar-part");
}

INSTANTIATE_TEST_SUITE_P(
    Folders, PeerCannotStore,
    testing::Values(StoreCase{"DiskFull", DiskFull, 300'000, "Dosyaya yazılamadı {dolu.bin}: diskte yer kalmadı", true},
                    StoreCase{"ReadOnly", ReadOnly, 300'000,
                              "Dosya çalışma klasöründe oluşturulamadı {dolu.bin}: dosya sistemi salt okunur", true},
                    StoreCase{"FolderOfThatName", FolderOfThatName, 300'000,
                              "Dosya çalışma klasöründe oluşturulamadı {dolu.bin}: bu adda düzenli dosya olmayan bir öğe var",
                              true},
                    // Gone whole before b's word came back: the sender waited for it all the same.
                    StoreCase{"SmallFileReadOnly", ReadOnly, 100,
                              "Dosya çalışma klasöründe oluşturulamadı {dolu.bin}: dosya sistemi salt okunur", false}),
    [](const testing::TestParamInfo<StoreCase>& tested) { return tested.param.name; });

// "başarıyla yollandı" comes once b has stored the file and said so.
TEST_F(FileOutcome, TheSenderSaysSentOnlyOnceTheReceiverHasStoredIt) {
  Switch();
  const std::string path = Send("kucuk.bin", "kısa bir dosya");
  RunUntil([&] { return Logged(pair.b, SavedLine("kucuk.bin")); });
  EXPECT_FALSE(AnyLineHas(pair.a, "[DOSYA YOLLAMA TAMAM]"));
  RunUntil([&] { return Logged(pair.a, SentLine(path)); });
}

// A byte that the frame checks let through changed: b stores what arrived and says it is not whole,
// and a's line says so instead of "başarıyla".
TEST_F(FileOutcome, AFileStoredNotWholeIsNotLoggedAsSent) {
  Switch();
  UndetectedError error(500, 0x01);
  pair.cable.a().Damage([&](std::string& frame) { error.Strike(frame); });
  const std::string path = Send("bozuk.bin", RandomBytes(4000, 7));
  RunUntil([&] { return UploadEnded(pair.a); });
  EXPECT_TRUE(error.struck());
  EXPECT_TRUE(Logged(pair.a, "[DEBUG][SLOT1][DOSYA YOLLAMA HATASI] " + path +
                                 " isimli dosya yollandı, ancak karşı taraf dosyayı eksiksiz alamadı; gelen verilerle kaydetti."));
}

// A peer that did not say in its offer that it tells (an earlier build): the sender's line comes once
// the peer has acknowledged the file through its close, and whatever the peer says of the file later
// is passed over.
TEST_F(FileOutcome, APeerThatDoesNotTellLeavesTheSendersLineAsItWas) {
  for (LoopbackEnd* end : {&pair.cable.a(), &pair.cable.b()}) {
    end->Damage([](std::string& bytes) {
      if (bytes == "ZO220F28") bytes = "ZO120159";
      if (bytes == "ZK220FE8ZK220FE8") bytes = "ZK120199";
    });
  }
  Switch();
  const std::string path = Send("kucuk.bin", "kısa bir dosya");
  RunUntil([&] { return Logged(pair.a, SentLine(path)); });
  EXPECT_TRUE(Logged(pair.b, SavedLine("kucuk.bin")));
  pair.Turns(200);
  EXPECT_EQ(pair.a.session.fast()->session().counters().messagesRejected, 1u);
}

}  // namespace
