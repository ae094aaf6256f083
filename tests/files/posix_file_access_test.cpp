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
  static std::string ReadAll(ReadableFile& file) {
    std::string bytes;
    while (const auto byte = file.ReadByte()) bytes.push_back(static_cast<char>(*byte));
    return bytes;
  }
  static bool WriteAll(WritableFile& file, const std::string& bytes) {
    for (const char c : bytes) {
      if (!file.WriteByte(static_cast<std::uint8_t>(c))) return false;
    }
    return true;
  }
  // Creates `name`, writes `bytes` and closes it, each step expected to succeed.
  static void Store(FileAccess& files, const std::string& name, const std::string& bytes) {
    auto created = files.CreateForWriting(name, Existing::Replace);
    ASSERT_TRUE(created.file) << created.error;
    EXPECT_TRUE(WriteAll(*created.file, bytes));
    EXPECT_TRUE(created.file->Close());
  }
  TemporaryFolder folder_{"seriaktar-files"};
  const fs::path& root_ = folder_.path();
};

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
  const std::string bytes = std::string("\0\xff\r\n", 4) + std::string(kFileBufferSize * 2 + 5, 'z');
  Put(work() / "data", bytes);
  PosixFileAccess files(work().string());
  auto opened = files.OpenForReading((work() / "data").string());
  ASSERT_TRUE(opened.file) << opened.error;
  EXPECT_EQ(opened.file->Length(), bytes.size());
  EXPECT_EQ(ReadAll(*opened.file), bytes);
  EXPECT_EQ(opened.file->ReadByte(), std::nullopt);
  EXPECT_FALSE(opened.file->ReadFailed());
}

TEST_F(FileAccessTest, EmptyFileEndsAtTheFirstRead) {
  Put(work() / "empty", "");
  PosixFileAccess files(work().string());
  auto opened = files.OpenForReading((work() / "empty").string());
  ASSERT_TRUE(opened.file) << opened.error;
  EXPECT_EQ(opened.file->Length(), 0u);
  EXPECT_EQ(opened.file->ReadByte(), std::nullopt);
  EXPECT_FALSE(opened.file->ReadFailed());
}

TEST_F(FileAccessTest, LengthOfAFileOverFourGibibytesIsWhole) {
  const std::uint64_t size = (std::uint64_t{5} << 30) + 7;  // sparse: takes no disk space
  Put(work() / "big", "");
  fs::resize_file(work() / "big", size);
  PosixFileAccess files(work().string());
  auto opened = files.OpenForReading((work() / "big").string());
  ASSERT_TRUE(opened.file) << opened.error;
  EXPECT_EQ(opened.file->Length(), size);
  EXPECT_EQ(opened.file->ReadByte(), std::uint8_t{0});
}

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
    auto opened = files.OpenForReading(path);
    EXPECT_FALSE(opened.file) << refusal.name;
    EXPECT_EQ(opened.errorNumber, refusal.error) << refusal.name << ": " << opened.error;
    EXPECT_NE(opened.error.find(path), std::string::npos) << opened.error;
  }
}

TEST_F(FileAccessTest, CreatedFileHoldsEveryByteWritten) {
  PosixFileAccess files(work().string());
  const std::string bytes("a\0b\xfe", 4);
  Store(files, "received.bin", bytes);
  EXPECT_EQ(Content(work() / "received.bin"), bytes);
}

TEST_F(FileAccessTest, DefaultWorkingDirectoryIsTheCurrentOneAtCreation) {
  const fs::path before = fs::current_path();
  fs::current_path(work());
  PosixFileAccess files;
  fs::current_path(outside());
  auto created = files.CreateForWriting("here", Existing::Replace);
  fs::current_path(before);
  ASSERT_TRUE(created.file) << created.error;
  EXPECT_TRUE(created.file->Close());
  EXPECT_TRUE(fs::exists(work() / "here"));
  EXPECT_FALSE(fs::exists(outside() / "here"));
}

TEST_F(FileAccessTest, ReplacesAnExistingFile) {
  Put(work() / "a.txt", "the old and longer content");
  PosixFileAccess files(work().string());
  Store(files, "a.txt", "new");
  EXPECT_EQ(Content(work() / "a.txt"), "new");
}

TEST_F(FileAccessTest, ReplacingAHardLinkLeavesTheFileOutsideAsItWas) {
  Put(outside() / "kept", "outside content");
  fs::create_hard_link(outside() / "kept", work() / "shared");
  PosixFileAccess files(work().string());
  Store(files, "shared", "received");
  EXPECT_EQ(Content(work() / "shared"), "received");
  EXPECT_EQ(Content(outside() / "kept"), "outside content");
}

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
  const std::string refused[] = {
      "",          ".",       "..",       "../escape", "/tmp/escape", "folder/../escape",
      "linked-folder/x", std::string("nul\0name", 8), "link", "dangling", "folder", "pipe",
      "folder/", "folder//inner", "folder/./inner", "pipe/inner", "link/inner", "dangling/inner",
      "linked-folder/deeper/x", "folder/linked/x",
  };
  PosixFileAccess files(work().string());
  for (const std::string& name : refused) {
    auto created = files.CreateForWriting(name, Existing::Replace);
    EXPECT_FALSE(created.file) << name;
    EXPECT_NE(created.error.find("oluşturulamadı"), std::string::npos) << created.error;
  }
  EXPECT_EQ(Snapshot(work()), workBefore);
  EXPECT_EQ(Snapshot(outside()), outsideBefore);
  EXPECT_FALSE(fs::exists(root_ / "escape"));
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
  for (const char* name : {"tatil/2024/deniz.jpg", "tatil/2024/kum.jpg", "yeni/dosya"}) Store(files, name, name);
  for (const char* name : {"tatil/2024/deniz.jpg", "tatil/2024/kum.jpg", "yeni/dosya", "tatil/eski.txt"}) {
    auto opened = files.OpenForReading((work() / name).string());
    ASSERT_TRUE(opened.file) << name;
    EXPECT_EQ(ReadAll(*opened.file), std::string(name) == "tatil/eski.txt" ? "kalır" : name);
  }
  EXPECT_EQ(files.CreateForWriting("tatil/2024/deniz.jpg", Existing::Keep).errorNumber, EEXIST);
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
  EXPECT_EQ(files.FilesBelow((work() / "k").string()),
            (std::vector<std::string>{"a.txt", "alt/c", "alt/derin/d", "b.txt"}));
  EXPECT_TRUE(files.IsFolder((work() / "k").string()));
  EXPECT_FALSE(files.IsFolder((work() / "k" / ".gizli-klasor").string()));
  EXPECT_FALSE(files.IsFolder((work() / "k" / "a.txt").string()));
}

TEST_F(FileAccessTest, MissingWorkingDirectoryIsReportedWithItsPath) {
  const std::string gone = (root_ / "gone").string();
  PosixFileAccess files(gone);
  auto created = files.CreateForWriting("file", Existing::Replace);
  EXPECT_FALSE(created.file);
  EXPECT_EQ(created.errorNumber, ENOENT) << created.error;
  EXPECT_NE(created.error.find(gone), std::string::npos) << created.error;
}

// A file size limit makes the disk refuse bytes, as a full disk would.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    previousHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved_;
    limited.rlim_cur = bytes;
    ::setrlimit(RLIMIT_FSIZE, &limited);
  }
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
  ASSERT_TRUE(created.file) << created.error;
  const FileSizeLimit limit(100);
  EXPECT_TRUE(WriteAll(*created.file, std::string(1000, 'x')));  // still in the buffer
  EXPECT_EQ(created.file->FailureReason(), "");
  EXPECT_FALSE(created.file->Close());
  EXPECT_EQ(created.file->FailureReason(), "dosya izin verilen boyutu aştı");
}

TEST_F(FileAccessTest, WritesStopAtTheFirstFailure) {
  PosixFileAccess files(work().string());
  auto created = files.CreateForWriting("too-big", Existing::Replace);
  ASSERT_TRUE(created.file) << created.error;
  const FileSizeLimit limit(100);
  EXPECT_FALSE(WriteAll(*created.file, std::string(kFileBufferSize + 1, 'x')));
  EXPECT_FALSE(created.file->WriteByte('y'));
  EXPECT_EQ(created.file->FailureReason(), "dosya izin verilen boyutu aştı");
  EXPECT_FALSE(created.file->Close());
}

TEST_F(FileAccessTest, AFileNotClosedKeepsWhatWasWritten) {
  {
    PosixFileAccess files(work().string());
    auto created = files.CreateForWriting("partial", Existing::Replace);
    ASSERT_TRUE(created.file) << created.error;
    EXPECT_TRUE(WriteAll(*created.file, "first bytes"));
  }
  EXPECT_EQ(Content(work() / "partial"), "first bytes");
}

}  // namespace
