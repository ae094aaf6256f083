// Files dropped on the window: each takes a browse turn of its own, with the same checks, slot rules,
// log lines and packets as a file chosen in the dialog, and no dialog opens.
#include <gtest/gtest.h>

#include <filesystem>

#include "tests/transfer/transfer_fixture.h"

namespace {

const std::string kMissingFile = "Belirtilen dosya yok! Lütfen tekrar deneyin!";

class DropTest : public TransferTest {
 protected:
  void Drop(const std::vector<std::string>& paths) { pair.a.session.OnFilesDropped(paths); }
  std::string StartedLine(int slot, const std::string& path) {
    return "[DEBUG][SLOT" + std::to_string(slot) + "][DOSYA YOLLAMA] " + path +
           " isimli dosyanın yollanması başladı.";
  }
};

TEST_F(DropTest, ADroppedFileGoesOutAsIfChosenWithBrowse) {
  const std::string path = folders.Put("bes.bin", "12345");
  const std::size_t from = pair.a.link.written().size();
  Drop({path});
  std::vector<std::string> expected{"A", "90000005"};
  for (std::size_t at = 0; at < path.size(); at += 7) expected.push_back("3" + path.substr(at, 7));
  for (const char* packet : {"4", "6313233", "63435", "51", "A"}) expected.emplace_back(packet);
  RunUntil([&] { return pair.a.link.written().size() >= from + expected.size(); });
  EXPECT_EQ(WrittenSince(pair.a, from), expected);
  RunUntilQuiet();
  EXPECT_TRUE(pair.a.window.dialogTitles.empty());
  EXPECT_EQ(pair.a.window.log.front(), StartedLine(1, path));
  EXPECT_EQ(Content(folders.b() / "bes.bin"), "12345");
}

// The queue is on this side of the wire: the legacy peer sees each file announced as a slot frees.
TEST_F(DropTest, FilesBeyondTheFreeSlotsWaitInTheQueueAndGoInOrderAsSlotsFree) {
  std::vector<std::string> paths;
  for (int n = 1; n <= 5; ++n) paths.push_back(folders.Put("rapor" + std::to_string(n), std::string(900, 'r')));
  Drop(paths);
  RunUntil([&] { return a().transferSlots().droppedPaths.empty() && !a().exchangeState().nameStream.sending; });
  const auto queued = [&](int n, int waiting) {
    return "[DEBUG][DOSYA YOLLAMA SIRASI] " + paths[n] + " isimli dosya sıraya alındı: üç upload slotu da dolu, sırada " +
           std::to_string(waiting) + " dosya var. Bir slot boşalınca yollanacak.";
  };
  EXPECT_EQ(pair.a.window.log,
            (std::vector<std::string>{StartedLine(1, paths[0]), StartedLine(2, paths[1]), StartedLine(3, paths[2]),
                                      queued(3, 1), queued(4, 2)}));
  RunUntilQuiet();
  for (int n = 1; n <= 5; ++n) EXPECT_TRUE(std::filesystem::exists(folders.b() / ("rapor" + std::to_string(n))));
  std::vector<std::string> started;
  for (const std::string& line : pair.a.window.log) {
    if (line.find("[DOSYA YOLLAMA] ") != std::string::npos) started.push_back(line.substr(line.find("] ") + 2));
  }
  ASSERT_EQ(started.size(), 5u);
  EXPECT_NE(started[3].find(paths[3]), std::string::npos);
  EXPECT_NE(started[4].find(paths[4]), std::string::npos);
  EXPECT_TRUE(pair.a.window.dialogTitles.empty());
}

TEST_F(DropTest, AHiddenFileGetsTheMissingFileBoxAndStartsNothing) {
  Drop({folders.Put(".gizli", "x")});
  RunUntilQuiet();
  EXPECT_EQ(pair.a.window.messages, std::vector<std::string>{kMissingFile});
  EXPECT_TRUE(pair.a.window.log.empty());
  EXPECT_TRUE(std::filesystem::is_empty(folders.b()));
}

// The legacy wire carries one name per file: a folder is refused with a line that says it is one.
TEST_F(DropTest, AFolderIsRefusedInTheLegacyProtocolWithALineThatSaysItIsAFolder) {
  const std::string folder = (folders.send() / "klasor").string();
  std::filesystem::create_directory(folder);
  folders.Put("klasor/icinde", "x");
  Drop({folder});
  RunUntilQuiet();
  EXPECT_TRUE(pair.a.window.messages.empty());
  EXPECT_EQ(pair.a.window.log,
            std::vector<std::string>{"[DEBUG][DOSYA YOLLAMA HATASI] " + folder +
                                     " bir klasör: eski protokol yalnızca tek tek dosya taşır, klasör yollanamaz. "
                                     "Klasördeki dosyaları seçip yollayabilirsiniz."});
  EXPECT_TRUE(std::filesystem::is_empty(folders.b()));
}

// A click that meets dropped files still gets its dialog: the click is served first, the files
// after it, each on a browse turn of its own.
TEST_F(DropTest, ABrowseClickAmongDroppedFilesIsNotLost) {
  const std::string first = folders.Put("birinci", "1");
  const std::string second = folders.Put("ikinci", "2");
  const std::string chosen = folders.Put("secilen", "3");
  Drop({first, second});
  Choose(pair.a, chosen);
  RunUntilQuiet();
  EXPECT_EQ(pair.a.window.dialogTitles.size(), 1u);
  std::vector<std::string> started;
  for (const std::string& line : pair.a.window.log) {
    if (line.find("[DOSYA YOLLAMA] ") != std::string::npos) started.push_back(line);
  }
  EXPECT_EQ(started, (std::vector<std::string>{StartedLine(1, chosen), StartedLine(2, first), StartedLine(3, second)}));
}

}  // namespace
