// The fast mode's reads of a file being sent, in blocks of any size: exactly the bytes the file had
// when it was opened, a file that changed meanwhile noticed as the legacy turns notice it, and the
// check that the sender's close carries.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include "files/posix_file_access.h"
#include "tests/support/failing_files.h"
#include "tests/support/fake_window.h"
#include "tests/support/no_legacy_sends.h"
#include "tests/support/recording_wires.h"
#include "tests/support/stepped_timers.h"
#include "tests/support/temp_folders.h"
#include "transfer/file_check.h"
#include "transfer/transfer.h"

namespace {

enum class Change { None, Grows, Shrinks, ReadFails };

struct ReadCase {
  const char* what;
  Change change;
  // The size of the buffer handed to ReadUpload on each call.
  std::size_t block;
  std::string endOfLine;  // how the file's closing line ends
};

class UploadRead : public testing::TestWithParam<ReadCase> {
 protected:
  // The constructor body runs after every member is built, so the wires exist here although they
  // are declared below the transfer.
  UploadRead() { transfer.UseWires(wires, wires); }

  // The order of declaration matters: the file access needs the folder, the failing wrapper needs
  // the file access, and the transfer takes references made from the members above it.
  TempFolders folders;
  NoLegacySends legacy;
  FakeWindow window;
  PosixFileAccess real{folders.a().string()};
  FailingFiles files{real};
  SteppedTimers timers;
  Transfer transfer{legacy, window, window, files, timers};
  RecordingWires wires;
};

constexpr std::size_t kSize = 10'000;
// No block size used with it divides this number, so the cut falls inside a block: with blocks of
// 3, one byte remains after 2,000 full reads.
constexpr std::size_t kCut = 6'001;  // where a shrunk file ends, and where a failing read fails

TEST_P(UploadRead, SendsTheFileAsItWasOpenedAndTellsWhatChanged) {
  const ReadCase& c = GetParam();
  std::string content(kSize, '\0');
  // The term i / 256 shifts the pattern by one every 256 bytes, where i * 7 alone would repeat.
  // Byte 0 is 0 and byte 256 is 1, so a block read from the wrong offset shows up.
  for (std::size_t i = 0; i < kSize; ++i) content[i] = static_cast<char>(i * 7 + i / 256);
  const std::string path = folders.Put("giden.bin", content);
  if (c.change == Change::ReadFails) files.readFailsAfter[path] = kCut;
  transfer.OnFilesDropped({path});
  transfer.ServeBrowseRequests();
  const UploadSlot& upload = transfer.transferSlots().uploads[0];
  ASSERT_TRUE(upload.active && upload.size == static_cast<std::int64_t>(kSize));
  // The file changes only after the slot has recorded its size. The temporary stream closes at the
  // end of this statement, so the added bytes are in the file before the first read.
  if (c.change == Change::Grows) std::ofstream(path, std::ios::binary | std::ios::app) << "fazla";
  if (c.change == Change::Shrinks) std::filesystem::resize_file(path, kCut);

  std::string sent;
  std::string block(c.block, '\0');
  // ReadUpload returns how many bytes it put into the block and may set the flag in the same call,
  // so they are appended before the flag is tested again.
  bool ended = false;
  while (!ended) sent.append(block, 0, transfer.ReadUpload(0, block, ended));
  transfer.FinishUpload(0);

  // A file that grew still yields just its first 10,000 bytes; a shrunk or failing one yields the
  // 6,001 bytes before the cut.
  const std::string expected = c.change == Change::None || c.change == Change::Grows ? content : content.substr(0, kCut);
  EXPECT_EQ(sent, expected);
  FileCheck check;
  AddToCheck(check, expected);
  // The slot keeps its check after FinishUpload, and it covers the bytes really sent, not the size
  // at opening.
  EXPECT_EQ(upload.sent, check);
  ASSERT_FALSE(window.log.empty());
  EXPECT_TRUE(window.log.back().ends_with(c.endOfLine)) << window.log.back();
}

const std::string kSent = "başarıyla yollandı.";
const std::string kGrew = "yollanırken eklenen baytlar yollanmadı.";
// The number in this text is kCut and must change with it.
const std::string kShrank = "yalnızca 6001 bayt yollandı.";
const std::string kReadFailed = "dosyanın tamamı yollanamadı.";

INSTANTIATE_TEST_SUITE_P(
    Blocks, UploadRead,
    testing::Values(ReadCase{"UnchangedByteByByte", Change::None, 1, kSent},
                    ReadCase{"UnchangedInBlocksThatDoNotDivideIt", Change::None, 4'096, kSent},
                    ReadCase{"UnchangedInOneBlockLargerThanIt", Change::None, 20'000, kSent},
                    ReadCase{"UnchangedInOneBlockOfItsSize", Change::None, kSize, kSent},
                    ReadCase{"GrownByteByByte", Change::Grows, 1, kGrew},
                    ReadCase{"GrownInBlocks", Change::Grows, 4'096, kGrew},
                    ReadCase{"GrownInOneBlockOfItsSize", Change::Grows, kSize, kGrew},
                    ReadCase{"ShrunkInBlocks", Change::Shrinks, 4'096, kShrank},
                    ReadCase{"ShrunkInOneBlock", Change::Shrinks, 20'000, kShrank},
                    ReadCase{"ReadFailingInBlocks", Change::ReadFails, 3, kReadFailed},
                    ReadCase{"ReadFailingInOneBlock", Change::ReadFails, 20'000, kReadFailed}),
    [](const testing::TestParamInfo<ReadCase>& test) { return std::string(test.param.what); });

}  // namespace
