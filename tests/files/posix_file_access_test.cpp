/*
 * Exercises PosixFileAccess on a real temporary folder tree: what may be opened, created or
 * appended to, what is refused, and what becomes of bytes the system will not take. A typical test
 * lays out files with the standard library, acts through the class under test and checks the
 * result without it. The tests of refused names compare snapshots of both folders from before and
 * after, so a stray or changed file shows up. Failures are checked by error number and subject,
 * and in places by the Turkish text of the reason.
 */
#include "files/posix_file_access.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "files/file_failure.h"
#include "files/posix_files.h"
#include "tests/support/temp_folders.h"

namespace fs = std::filesystem;

namespace {

// A temporary folder holding the working directory "work" and, beside it, "outside", which
// nothing done in "work" may touch.
class FileAccessTest : public testing::Test {
 protected:
  FileAccessTest() {
    fs::create_directory(work());
    fs::create_directory(outside());
  }

  fs::path work() const { return root_ / "work"; }
  fs::path outside() const { return root_ / "outside"; }

  static void Put(const fs::path& path, const std::string& content) {
    std::ofstream(path, std::ios::binary) << content;
  }
  // Every byte left in `file`, read `block` bytes at a time.
  static std::string ReadAll(ReadableFile& file, std::size_t block = 7) {
    // Read returns 0 at the end, but that alone does not rule out an error, so tests ask
    // ReadFailed as well.
    std::string bytes;
    std::string buffer(block, '\0');
    while (const std::size_t read = file.Read(buffer)) bytes.append(buffer, 0, read);
    return bytes;
  }
  static std::string Why(const Failure& failure) { return failure.subject + ": " + FileFailureReason(failure); }
  // Creates `name`, writes `bytes` and closes it, each step expected to succeed.
  static void Store(FileAccess& files, const std::string& name, const std::string& bytes) {
    auto created = files.CreateForWriting(name, Existing::Replace);
    // A failed assertion leaves only this helper; the calling test goes on to its own checks.
    ASSERT_TRUE(created) << Why(created.failure());
    EXPECT_TRUE((*created)->Write(bytes));
    EXPECT_TRUE((*created)->Close());
  }
  // Must stay declared before root_, which refers to its path and is used by the constructor body.
  TemporaryFolder folder_{"seriaktar-files"};
  const fs::path& root_ = folder_.path();
};

// A link is followed to the regular file it names, whereas a leading dot, a folder, a pipe and a
// missing name all give false.
TEST_F(FileAccessTest, ExistsOnlyForVisibleRegularFiles) {
  Put(work() / "plain", "x");
  Put(work() / "name.txt", "x");
  Put(work() / ".hidden", "x");
  fs::create_directory(work() / "folder");
  fs::create_symlink(work() / "plain", work() / "link-to-plain");
  ::mkfifo((work() / "pipe").c_str(), 0600);
  const struct {
    std::string name;
    bool exists;
  } cases[] = {
      {"plain", true},   {"name.txt", true}, {"link-to-plain", true}, {".hidden", false},
      {"folder", false}, {"pipe", false},    {"missing", false},
  };
  PosixFileAccess files(work().string());
  for (const auto& c : cases) {
    EXPECT_EQ(files.Exists((work() / c.name).string()), c.exists) << c.name;
  }
}

TEST_F(FileAccessTest, ReadsEveryByteInOrderAndMeetsTheEndOnlyByReading) {
  // The explicit length 4 keeps the bytes after the leading NUL, at which a plain literal would
  // end. With the z's the file is two buffers and 9 bytes long, so its end does not fall on a
  // buffer's edge.
  const std::string bytes = std::string("\0\xff\r\n", 4) + std::string(kFileBufferSize * 2 + 5, 'z');
  Put(work() / "data", bytes);
  PosixFileAccess files(work().string());
  for (const std::size_t block : {std::size_t{1}, std::size_t{7}, kFileBufferSize + 3}) {
    auto opened = files.OpenForReading((work() / "data").string(), 0);
    ASSERT_TRUE(opened) << Why(opened.failure());
    EXPECT_EQ((*opened)->Length(), bytes.size());
    EXPECT_EQ(ReadAll(**opened, block), bytes) << block;
    std::string more(block, '\0');
    EXPECT_EQ((*opened)->Read(more), 0u);
    EXPECT_FALSE((*opened)->ReadFailed());
  }
}

// Zero bytes is a valid length: the first read meets the end, and ReadFailed tells that from an
// error.
TEST_F(FileAccessTest, EmptyFileEndsAtTheFirstRead) {
  Put(work() / "empty", "");
  PosixFileAccess files(work().string());
  auto opened = files.OpenForReading((work() / "empty").string(), 0);
  ASSERT_TRUE(opened) << Why(opened.failure());
  EXPECT_EQ((*opened)->Length(), 0u);
  std::string buffer(3, '\0');
  EXPECT_EQ((*opened)->Read(buffer), 0u);
  EXPECT_FALSE((*opened)->ReadFailed());
}

// What resuming a cut transfer reads: the rest of the file from where it was cut; its length stays
// the whole file's.
TEST_F(FileAccessTest, ReadsFromAnOffsetOn) {
  const std::string bytes = "0123456789" + std::string(kFileBufferSize, 'z');
  Put(work() / "data", bytes);
  PosixFileAccess files(work().string());
  // Offset 4 leaves "456789" and the z's; the length itself and three past it both leave nothing,
  // and neither counts as an error.
  for (const std::uint64_t offset : {std::uint64_t{0}, std::uint64_t{4}, std::uint64_t{bytes.size()},
                                     std::uint64_t{bytes.size() + 3}}) {
    auto opened = files.OpenForReading((work() / "data").string(), offset);
    ASSERT_TRUE(opened) << Why(opened.failure());
    EXPECT_EQ((*opened)->Length(), bytes.size());
    // substr throws for a start past the end, so the largest offset must not reach it.
    EXPECT_EQ(ReadAll(**opened), offset < bytes.size() ? bytes.substr(offset) : "") << offset;
    EXPECT_FALSE((*opened)->ReadFailed());
  }
}

TEST_F(FileAccessTest, LengthOfAFileOverFourGibibytesIsWhole) {
  // 5368709127 bytes; cut to 32 bits it would read 1073741831, a plausible but wrong length.
  const std::uint64_t size = (std::uint64_t{5} << 30) + 7;  // sparse: takes no disk space
  Put(work() / "big", "");
  fs::resize_file(work() / "big", size);
  PosixFileAccess files(work().string());
  auto opened = files.OpenForReading((work() / "big").string(), 0);
  ASSERT_TRUE(opened) << Why(opened.failure());
  EXPECT_EQ((*opened)->Length(), size);
  std::string first(1, 'x');
  EXPECT_EQ((*opened)->Read(first), 1u);
  EXPECT_EQ(first, std::string(1, '\0'));
}

// The system itself would open a folder or a pipe for reading, so both need a check of their type
// and carry error number 0; a missing file carries the system's own ENOENT.
TEST_F(FileAccessTest, OpeningForReadingRefusesWhatIsNotAFileWithoutBlocking) {
  fs::create_directory(work() / "folder");
  ::mkfifo((work() / "pipe").c_str(), 0600);  // no writer: a blocking open would never return
  PosixFileAccess files(work().string());
  struct Refusal {
    const char* name;
    int error;  // 0: refused by the program itself, before the system could
  };
  for (const Refusal& refusal : {Refusal{"folder", 0}, Refusal{"pipe", 0}, Refusal{"missing", ENOENT}}) {
    const std::string path = (work() / refusal.name).string();
    auto opened = files.OpenForReading(path, 0);
    ASSERT_FALSE(opened) << refusal.name;
    EXPECT_EQ(opened.failure().errorNumber, refusal.error) << Why(opened.failure());
    EXPECT_EQ(opened.failure().subject, path);
  }
}

TEST_F(FileAccessTest, CreatedFileHoldsEveryByteWritten) {
  PosixFileAccess files(work().string());
  // The length is given because of the NUL inside, and the last byte is not valid UTF-8: content
  // must pass through untouched.
  const std::string bytes("a\0b\xfe", 4);
  Store(files, "received.bin", bytes);
  EXPECT_EQ(Content(work() / "received.bin"), bytes);
}

// Blocks that fit the buffer, fill it up or go beyond it keep their order.
TEST_F(FileAccessTest, BlocksOfEverySizeAreWrittenInOrder) {
  PosixFileAccess files(work().string());
  auto created = files.CreateForWriting("blocks", Existing::Replace);
  ASSERT_TRUE(created) << Why(created.failure());
  std::string expected;
  char next = 'a';
  // The first two blocks add up to exactly one buffer, the fourth is larger than a buffer, and the
  // empty one must change nothing. Each block has a letter of its own, so swapped blocks would
  // show in the comparison.
  for (const std::size_t size : {std::size_t{3}, kFileBufferSize - 3, std::size_t{1}, kFileBufferSize * 2 + 1,
                                 std::size_t{0}, std::size_t{5}}) {
    const std::string block(size, next++);
    EXPECT_TRUE((*created)->Write(block)) << size;
    expected += block;
  }
  EXPECT_TRUE((*created)->Close());
  EXPECT_EQ(Content(work() / "blocks"), expected);
}

// What resuming a cut transfer writes: after the bytes already there, into the very file.
TEST_F(FileAccessTest, AppendsToAnExistingFileOfTheWorkingDirectory) {
  Put(work() / "cut.bin", "first");
  fs::create_directory(work() / "tatil");
  Put(work() / "tatil" / "deniz.jpg", "1");
  PosixFileAccess files(work().string());
  for (const char* name : {"cut.bin", "tatil/deniz.jpg"}) {
    auto opened = files.OpenForAppending(name);
    ASSERT_TRUE(opened) << Why(opened.failure());
    EXPECT_TRUE((*opened)->Write("+rest"));
    EXPECT_TRUE((*opened)->Close());
  }
  EXPECT_EQ(Content(work() / "cut.bin"), "first+rest");
  EXPECT_EQ(Content(work() / "tatil" / "deniz.jpg"), "1+rest");
}

TEST_F(FileAccessTest, AppendingRefusesWhatCreationRefusesAndCreatesNothing) {
  Put(outside() / "target", "outside content");
  fs::create_symlink(outside() / "target", work() / "link");
  fs::create_directory_symlink(outside(), work() / "linked-folder");
  fs::create_directory(work() / "folder");
  ::mkfifo((work() / "pipe").c_str(), 0600);  // no reader: a blocking open would never return
  const auto workBefore = Snapshot(work());
  const auto outsideBefore = Snapshot(outside());
  // ENOENT for "new/missing", with equal snapshots, means that no folder "new" was made on the
  // way. ENOTDIR shows that a link to a folder is not followed, though the file behind it exists.
  const struct {
    std::string name;
    int error;  // 0: refused by the program itself, before the system could
  } refused[] = {
      {"missing", ENOENT}, {"new/missing", ENOENT}, {"../outside/target", EINVAL}, {"link", 0},
      {"linked-folder/target", ENOTDIR}, {"folder", 0}, {"pipe", 0}, {"", 0},
  };
  PosixFileAccess files(work().string());
  for (const auto& c : refused) {
    auto opened = files.OpenForAppending(c.name);
    ASSERT_FALSE(opened) << c.name;
    EXPECT_EQ(opened.failure().errorNumber, c.error) << c.name << ": " << Why(opened.failure());
    EXPECT_EQ(opened.failure().subject, c.name);
  }
  EXPECT_EQ(Snapshot(work()), workBefore);
  EXPECT_EQ(Snapshot(outside()), outsideBefore);
}

TEST_F(FileAccessTest, DefaultWorkingDirectoryIsTheCurrentOneAtCreation) {
  const fs::path before = fs::current_path();
  fs::current_path(work());
  PosixFileAccess files;
  fs::current_path(outside());
  auto created = files.CreateForWriting("here", Existing::Replace);
  // Restored before the assertion, which on failure would leave the whole process in a folder the
  // fixture is about to remove.
  fs::current_path(before);
  ASSERT_TRUE(created) << Why(created.failure());
  EXPECT_TRUE((*created)->Close());
  EXPECT_TRUE(fs::exists(work() / "here"));
  EXPECT_FALSE(fs::exists(outside() / "here"));
}

TEST_F(FileAccessTest, ReplacesAnExistingFile) {
  // Longer than the new content, so writing over it without truncation would leave a tail.
  Put(work() / "a.txt", "the old and longer content");
  PosixFileAccess files(work().string());
  Store(files, "a.txt", "new");
  EXPECT_EQ(Content(work() / "a.txt"), "new");
}

// Both names share one inode, so truncating "shared" in place would also empty the file outside.
// Replacing has to give the name in the working directory a file of its own.
TEST_F(FileAccessTest, ReplacingAHardLinkLeavesTheFileOutsideAsItWas) {
  Put(outside() / "kept", "outside content");
  fs::create_hard_link(outside() / "kept", work() / "shared");
  PosixFileAccess files(work().string());
  Store(files, "shared", "received");
  EXPECT_EQ(Content(work() / "shared"), "received");
  EXPECT_EQ(Content(outside() / "kept"), "outside content");
}

// A hard link under another name is the same file, even when the other path takes a detour through
// "..", while an equal name with equal content is not. A missing file on either side gives false.
TEST_F(FileAccessTest, TellsAWorkingFileFromOthersByWhatItIsNotByItsName) {
  Put(outside() / "original", "x");
  Put(work() / "original", "x");
  fs::create_hard_link(outside() / "original", work() / "linked");
  fs::create_symlink(outside() / "original", work() / "symlink");
  PosixFileAccess files(work().string());
  const std::string original = (outside() / "original").string();
  EXPECT_TRUE(files.IsWorkingFile("linked", original));
  EXPECT_TRUE(files.IsWorkingFile("linked", (outside() / ".." / "outside" / "original").string()));
  EXPECT_FALSE(files.IsWorkingFile("original", original));  // same name, another file
  EXPECT_FALSE(files.IsWorkingFile("symlink", original));   // a link is not followed
  EXPECT_FALSE(files.IsWorkingFile("missing", original));
  EXPECT_FALSE(files.IsWorkingFile("linked", (outside() / "missing").string()));
}

TEST_F(FileAccessTest, RefusesNamesAndEntriesThatCouldReachOutsideOrBlock) {
  Put(outside() / "target", "outside content");
  fs::create_symlink(outside() / "target", work() / "link");
  fs::create_symlink(outside() / "not-yet", work() / "dangling");
  fs::create_directory_symlink(outside(), work() / "linked-folder");
  fs::create_directory(work() / "folder");
  fs::create_directory_symlink(outside(), work() / "folder" / "linked");
  ::mkfifo((work() / "pipe").c_str(), 0600);  // no reader: a blocking open would never return
  const auto workBefore = Snapshot(work());
  const auto outsideBefore = Snapshot(outside());
  // Refused are empty, dotted and absolute names, a NUL, empty or dot components, and names that
  // lead onto or through a link or a pipe, or end on a folder. "folder/../escape" is refused
  // although it would stay inside.
  const std::string refused[] = {
      "",          ".",       "..",       "../escape", "/tmp/escape", "folder/../escape",
      "linked-folder/x", std::string("nul\0name", 8), "link", "dangling", "folder", "pipe",
      "folder/", "folder//inner", "folder/./inner", "pipe/inner", "link/inner", "dangling/inner",
      "linked-folder/deeper/x", "folder/linked/x",
  };
  PosixFileAccess files(work().string());
  for (const std::string& name : refused) {
    auto created = files.CreateForWriting(name, Existing::Replace);
    ASSERT_FALSE(created) << name;
    EXPECT_EQ(created.failure().subject, name);
    EXPECT_FALSE(files.Reason(created.failure()).empty()) << name;
  }
  EXPECT_EQ(Snapshot(work()), workBefore);
  EXPECT_EQ(Snapshot(outside()), outsideBefore);
  // "../escape" would land in the root, which neither snapshot covers.
  EXPECT_FALSE(fs::exists(root_ / "escape"));
  // A C string ends at the NUL, so the name of eight bytes, passed on unchecked, would have made a
  // file called "nul".
  EXPECT_FALSE(fs::exists(work() / "nul"));
}

// A received file sent with its folder: the folders are made inside the working directory as
// needed, and ones already there are used, never replaced.
// A received file sent with its folder: the folders are made inside the working directory as
// needed, and ones already there are used, never replaced.
TEST_F(FileAccessTest, ANameOfSeveralComponentsIsCreatedInItsFoldersBelowTheWorkingDirectory) {
  fs::create_directory(work() / "tatil");
  Put(work() / "tatil" / "eski.txt", "kalır");
  PosixFileAccess files(work().string());
  // Each file holds its own name, so content in the wrong place would show. The first name needs
  // "2024" made below the existing "tatil"; the second finds both there.
  for (const char* name : {"tatil/2024/deniz.jpg", "tatil/2024/kum.jpg", "yeni/dosya"}) Store(files, name, name);
  for (const char* name : {"tatil/2024/deniz.jpg", "tatil/2024/kum.jpg", "yeni/dosya", "tatil/eski.txt"}) {
    auto opened = files.OpenForReading((work() / name).string(), 0);
    ASSERT_TRUE(opened) << name;
    EXPECT_EQ(ReadAll(**opened), std::string(name) == "tatil/eski.txt" ? "kalır" : name);
  }
  // With Keep an existing file is a failure, not something to replace.
  EXPECT_EQ(files.CreateForWriting("tatil/2024/deniz.jpg", Existing::Keep).failure().errorNumber, EEXIST);
  EXPECT_TRUE(fs::is_empty(outside()));
}

// What a folder dropped on the window sends: its regular files at every depth, in name order, with
// hidden names and symbolic links left out together with what lies below them.
TEST_F(FileAccessTest, FilesBelowAFolderAreItsRegularFilesAtEveryDepth) {
  fs::create_directories(work() / "k" / "alt" / "derin");
  fs::create_directories(work() / "k" / ".gizli-klasor");
  for (const char* name : {"k/b.txt", "k/a.txt", "k/alt/c", "k/alt/derin/d", "k/.gizli", "k/.gizli-klasor/e"}) {
    Put(work() / name, "x");
  }
  Put(outside() / "dışarıda", "x");
  fs::create_symlink(outside() / "dışarıda", work() / "k" / "bag");
  fs::create_directory_symlink(outside(), work() / "k" / "bagli-klasor");
  ::mkfifo((work() / "k" / "boru").c_str(), 0600);
  PosixFileAccess files(work().string());
  // Paths come back relative to the folder asked about and are ordered as whole paths, so "alt/c"
  // stands between "a.txt" and "b.txt". The pipe is left out too.
  EXPECT_EQ(files.FilesBelow((work() / "k").string()),
            (std::vector<std::string>{"a.txt", "alt/c", "alt/derin/d", "b.txt"}));
  EXPECT_TRUE(files.IsFolder((work() / "k").string()));
  EXPECT_FALSE(files.IsFolder((work() / "k" / ".gizli-klasor").string()));
  EXPECT_FALSE(files.IsFolder((work() / "k" / "a.txt").string()));
}

TEST_F(FileAccessTest, MissingWorkingDirectoryIsReportedWithItsPath) {
  const std::string gone = (root_ / "gone").string();
  // Construction on a missing folder reports nothing; the error comes with the first creation, and
  // its reason names the folder.
  PosixFileAccess files(gone);
  auto created = files.CreateForWriting("file", Existing::Replace);
  ASSERT_FALSE(created);
  EXPECT_EQ(created.failure().errorNumber, ENOENT) << Why(created.failure());
  EXPECT_NE(files.Reason(created.failure()).find(gone), std::string::npos) << Why(created.failure());
}

// A file size limit makes the disk refuse bytes, as a full disk would.
class FileSizeLimit {
 public:
  // SIGXFSZ would by default end the process at a write past the limit; ignored, it lets that
  // write fail with EFBIG. Only the soft limit is lowered, since a process may raise it back up to
  // the hard one without privileges.
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
  // The limit goes first: were the signal's old handling back while the limit still held, an
  // oversized write could kill the test process.
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    std::signal(SIGXFSZ, previousHandler_);
  }

 private:
  rlimit saved_{};
  void (*previousHandler_)(int);
};

TEST_F(FileAccessTest, CloseReportsBytesThatDidNotReachTheDisk) {
  PosixFileAccess files(work().string());
  auto created = files.CreateForWriting("too-big", Existing::Replace);
  ASSERT_TRUE(created) << Why(created.failure());
  // Declared after the file, so the limit is lifted again before the file object is destroyed.
  const FileSizeLimit limit(100);
  EXPECT_TRUE((*created)->Write(std::string(1000, 'x')));  // still in the buffer
  // 1000 bytes were accepted against a limit of 100, so Close is where the caller learns that they
  // were not all stored.
  const Result<void> closed = (*created)->Close();
  ASSERT_FALSE(closed);
  EXPECT_EQ(files.Reason(closed.failure()), "dosya izin verilen boyutu aştı");
  EXPECT_EQ(closed.failure().subject, "too-big");
}

TEST_F(FileAccessTest, WritesStopAtTheFirstFailure) {
  PosixFileAccess files(work().string());
  auto created = files.CreateForWriting("too-big", Existing::Replace);
  ASSERT_TRUE(created) << Why(created.failure());
  const FileSizeLimit limit(100);
  // One byte more than the buffer holds forces a write to the disk, so the failure appears here
  // and not only at Close.
  EXPECT_FALSE((*created)->Write(std::string(kFileBufferSize + 1, 'x')));
  // A single byte would fit an empty buffer, but the first failure is kept and comes back with the
  // same reason; Flush and Close fail as well.
  const Result<void> again = (*created)->Write("y");
  ASSERT_FALSE(again);
  EXPECT_EQ(files.Reason(again.failure()), "dosya izin verilen boyutu aştı");
  EXPECT_FALSE((*created)->Flush());
  EXPECT_FALSE((*created)->Close());
}

TEST_F(FileAccessTest, AFileNotClosedKeepsWhatWasWritten) {
  {
    // The inner scope destroys the file object without Close; its buffered bytes must be in the
    // file by the time the content is read below.
    PosixFileAccess files(work().string());
    auto created = files.CreateForWriting("partial", Existing::Replace);
    ASSERT_TRUE(created) << Why(created.failure());
    EXPECT_TRUE((*created)->Write("first bytes"));
  }
  EXPECT_EQ(Content(work() / "partial"), "first bytes");
}

}  // namespace
