#include "serial/uucp_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "ports/serial_link.h"

namespace {

class UucpLockTest : public ::testing::Test {
 protected:
  UucpLockTest() : dir_(std::filesystem::temp_directory_path() / ("seriaktar-uucp-" + std::to_string(getpid()))) {
    std::filesystem::create_directories(dir_);
  }
  ~UucpLockTest() override { std::filesystem::remove_all(dir_); }

  void PlantLock(pid_t holder) const {
    std::ofstream(dir_ / "LCK..ttyS7") << "      " << holder << "\n";
  }
  pid_t HolderOnDisk() const {
    std::ifstream file(dir_ / "LCK..ttyS7");
    pid_t pid = 0;
    file >> pid;
    return pid;
  }
  static pid_t GoneProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
  }

  std::filesystem::path dir_;
  UucpLock lock_{dir_.string()};
};

TEST_F(UucpLockTest, WritesTheOwnProcessIdAndRemovesTheFileOnRelease) {
  lock_.Acquire("/dev/ttyS7");
  EXPECT_EQ(HolderOnDisk(), getpid());
  lock_.Release();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "LCK..ttyS7"));
}

TEST_F(UucpLockTest, ALockOfALivingProcessRefusesNamingThePortAndTheHolder) {
  PlantLock(getppid());
  try {
    lock_.Acquire("/dev/ttyS7");
    FAIL() << "took a lock held by a living process";
  } catch (const LinkError& error) {
    EXPECT_EQ(error.errorNumber(), EBUSY);
    EXPECT_NE(std::string(error.what()).find("/dev/ttyS7"), std::string::npos) << error.what();
    EXPECT_NE(std::string(error.what()).find(std::to_string(getppid())), std::string::npos) << error.what();
  }
  EXPECT_EQ(HolderOnDisk(), getppid());
}

TEST_F(UucpLockTest, ALockLeftByAProcessThatIsGoneIsTakenOver) {
  PlantLock(GoneProcess());
  lock_.Acquire("/dev/ttyS7");
  EXPECT_EQ(HolderOnDisk(), getpid());
}

TEST_F(UucpLockTest, AMissingLockDirectoryLocksNothingAndRefusesNothing) {
  UucpLock nowhere((dir_ / "missing").string());
  EXPECT_NO_THROW(nowhere.Acquire("/dev/ttyS7"));
}

TEST_F(UucpLockTest, PathsUnderDevKeepTheirSubfoldersInTheName) {
  EXPECT_EQ(lock_.PathFor("/dev/ttyS7"), (dir_ / "LCK..ttyS7").string());
  EXPECT_EQ(lock_.PathFor("/dev/pts/0"), (dir_ / "LCK..pts_0").string());
}

}  // namespace
