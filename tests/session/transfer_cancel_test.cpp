// A transfer cancelled by either end, in both protocols, as both ends' logs, slots and folders show
// it: three files under way and a fourth waiting for a slot.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "exchange/packet.h"
#include "files/posix_file_access.h"
#include "session/fast_end.h"
#include "tests/support/session_pair.h"
#include "tests/support/temp_folders.h"
#include "transfer/partial_files.h"

namespace {

enum class Mode { Legacy, Fast, FastWithoutCancel };

struct CancelCase {
  const char* what;
  Mode mode;
  bool senderCancels;  // else the receiver
  PartChoice part;     // the receiver's choice
  const char* senderLine;    // a part of the sender's line of the cancelled file
  const char* receiverLine;  // a part of the receiver's
  bool stops;                // the sender stops sending the file
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.what; }

bool AnyLineHas(const SessionEnd& end, const std::string& part) {
  return std::any_of(end.window.log.begin(), end.window.log.end(),
                     [&](const std::string& line) { return line.find(part) != std::string::npos; });
}

std::string WholeLog(const SessionEnd& end) {
  std::string all;
  for (const std::string& line : end.window.log) all += line + "\n";
  return all;
}

// A line of slot 1 that holds `part`.
bool SlotOneLineHas(const SessionEnd& end, const std::string& part) {
  return std::any_of(end.window.log.begin(), end.window.log.end(), [&](const std::string& line) {
    return line.starts_with("[DEBUG][SLOT1][") && line.find(part) != std::string::npos;
  });
}

SessionOptions Options(Mode mode) { return {.fastMode = mode != Mode::Legacy}; }

class TransferCancel : public testing::TestWithParam<CancelCase> {
 protected:
  TransferCancel() : pair(filesA, filesB, Options(GetParam().mode), Options(GetParam().mode)) {
    if (GetParam().mode == Mode::FastWithoutCancel) {
      for (LoopbackEnd* end : {&pair.cable.a(), &pair.cable.b()}) {
        end->Damage([](std::string& bytes) {
          if (bytes == "ZO220F28") bytes = "ZO12076C";
          if (bytes == "ZK220FE8ZK220FE8") bytes = "ZK1207AC";
        });
      }
    }
  }
  template <typename Done>
  void RunUntil(Done done) {
    for (std::size_t step = 0; step < 2'000'000 && !done(); ++step) pair.Turns(1);
    ASSERT_TRUE(done());
  }
  std::size_t FileSize() const { return GetParam().mode == Mode::Legacy ? 900 : 200'000; }

  TempFolders folders;
  PosixFileAccess filesA{folders.a().string()};
  PosixFileAccess filesB{folders.b().string()};
  SessionPair pair;
};

TEST_P(TransferCancel, BothLogsSayWhoCancelledAndTheFreedSlotTakesTheNextFile) {
  const CancelCase& c = GetParam();
  pair.Load();
  pair.Turns(200);
  ASSERT_EQ(pair.a.session.fast() != nullptr, c.mode != Mode::Legacy);
  std::vector<std::string> paths;
  for (const char* name : {"a.bin", "b.bin", "c.bin"}) paths.push_back(folders.Put(name, RandomBytes(FileSize(), 7)));
  const std::string next = RandomBytes(30, 8);
  paths.push_back(folders.Put("d.bin", next));
  pair.a.session.OnFilesDropped(paths);
  const DownloadSlot& download = pair.b.session.transferSlots().downloads[0];
  RunUntil([&] { return download.active && download.receivedBytes() >= 60; });

  if (c.senderCancels) {
    pair.a.session.OnCancelTransfer(1, PartChoice::Keep);
  } else {
    pair.b.session.OnCancelTransfer(4, c.part);
  }
  RunUntil([&] { return AnyLineHas(pair.b, "d.bin isimli dosya başarıyla kaydedildi.") && !FilesMove(pair.a.session.transferSlots()); });

  EXPECT_TRUE(SlotOneLineHas(pair.a, c.senderLine)) << WholeLog(pair.a);
  EXPECT_TRUE(SlotOneLineHas(pair.b, c.receiverLine)) << WholeLog(pair.b);
  // The fast mode keeps the part as a partial, for a later resume; the legacy exchange under the name.
  const std::filesystem::path kept = folders.b() / (c.mode == Mode::Legacy ? "a.bin" : PartialName("a.bin"));
  EXPECT_EQ(std::filesystem::exists(kept), c.part == PartChoice::Keep);
  if (c.part == PartChoice::Keep) {
    EXPECT_LT(std::filesystem::file_size(kept), FileSize());
  }
  if (c.mode != Mode::Legacy) {
    EXPECT_FALSE(std::filesystem::exists(folders.b() / "a.bin"));
  }
  EXPECT_EQ(Content(folders.b() / "b.bin").size(), FileSize());
  EXPECT_EQ(Content(folders.b() / "d.bin"), next);
  if (c.mode != Mode::Legacy) {
    const std::uint64_t sent = pair.a.session.fast()->session().counters().fileBytesSent;
    EXPECT_EQ(sent < 3 * FileSize(), c.stops) << sent;
    // The file that waited takes the slot the cancel freed.
    EXPECT_TRUE(AnyLineHas(pair.b, "[DEBUG][SLOT1][DOSYA KABUL] d.bin"));
  } else {
    // Nothing new on the legacy line: every packet either end wrote is one of its kinds.
    for (const SessionEnd* end : {&pair.a, &pair.b}) {
      for (const std::string& packet : end->link.written()) EXPECT_TRUE(!packet.empty() && IsPacketKind(packet.front())) << packet;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Ends, TransferCancel,
    ::testing::Values(
        CancelCase{"fast, the sender", Mode::Fast, true, PartChoice::Keep,
                   "DOSYA YOLLAMA İPTAL] ", "DOSYA ALIMI İPTAL] a.bin isimli dosyanın alımını karşı taraf iptal etti: 200000 baytın ", true},
        CancelCase{"fast, the receiver keeping the part", Mode::Fast, false, PartChoice::Keep,
                   "DOSYA YOLLAMA İPTAL] ", "alınmıştı; alınan kısım saklandı.", true},
        CancelCase{"fast, the receiver removing the part", Mode::Fast, false, PartChoice::Remove,
                   "a.bin isimli dosyanın yollanmasını karşı taraf iptal etti: 200000 baytın ", "alımını siz iptal ettiniz: 200000 baytın ", true},
        CancelCase{"fast without the cancel, the sender", Mode::FastWithoutCancel, true, PartChoice::Keep,
                   "a.bin isimli dosyanın yollanmasını siz iptal ettiniz: 200000 baytın ",
                   "DOSYA ALIMI HATALI] a.bin isimli dosya gelen verilerle kaydedildi, ancak 200000 bayt bildirilmişti, ", true},
        CancelCase{"fast without the cancel, the receiver", Mode::FastWithoutCancel, false, PartChoice::Remove,
                   "a.bin isimli dosya karşı tarafta kaydedilemedi (Dosyanın alımı alıcı tarafından iptal edildi {a.bin}); "
                   "dosyanın yollanması durduruldu.",
                   "alınmıştı; alınan kısım silindi.", true},
        CancelCase{"legacy, the sender", Mode::Legacy, true, PartChoice::Keep,
                   "DOSYA YOLLAMA İPTAL] ", "DOSYA ALIMI HATALI] a.bin isimli dosya gelen verilerle kaydedildi, ancak 900 bayt bildirilmişti, ",
                   true},
        CancelCase{"legacy, the receiver", Mode::Legacy, false, PartChoice::Remove,
                   "DOSYA YOLLAMA TAMAM] ", "a.bin isimli dosyanın alımını siz iptal ettiniz: 900 baytın ", false}));

}  // namespace

namespace {

// b cancels a's file in the legacy exchange, where a cannot hear it; b's own small file keeps its
// turns busy, so the fast mode takes over while a still sends, and a hears of the cancel there.
TEST(TransferCancelAtTheSwitch, ALegacyCancelIsToldInTheFastMode) {
  TempFolders folders;
  PosixFileAccess filesA{folders.a().string()};
  PosixFileAccess filesB{folders.b().string()};
  SessionPair pair(filesA, filesB, Options(Mode::Fast), Options(Mode::Fast));
  EXPECT_TRUE(pair.a.session.OnLoad());
  EXPECT_TRUE(pair.b.session.OnLoad());
  pair.a.session.OnFilesDropped({folders.Put("buyuk.bin", RandomBytes(3000, 1))});
  pair.b.session.OnFilesDropped({folders.Put("kucuk.bin", "kısa")});
  const DownloadSlot& download = pair.b.session.transferSlots().downloads[0];
  for (int turn = 0; turn < 100'000 && !(download.active && download.receivedBytes() > 0); ++turn) pair.Turns(1);
  ASSERT_EQ(pair.b.session.fast(), nullptr);
  pair.b.session.OnCancelTransfer(4, PartChoice::Keep);
  for (int turn = 0; turn < 100'000 && FilesMove(pair.a.session.transferSlots()); ++turn) pair.Turns(1);
  ASSERT_NE(pair.a.session.fast(), nullptr);
  EXPECT_TRUE(SlotOneLineHas(pair.a, "buyuk.bin isimli dosyanın yollanmasını karşı taraf iptal etti")) << WholeLog(pair.a);
  EXPECT_TRUE(SlotOneLineHas(pair.b, "buyuk.bin isimli dosyanın alımını siz iptal ettiniz")) << WholeLog(pair.b);
  EXPECT_LT(pair.a.session.fast()->session().counters().fileBytesSent, 3000u);
  EXPECT_LT(std::filesystem::file_size(folders.b() / "buyuk.bin"), 3000u);
}

}  // namespace
