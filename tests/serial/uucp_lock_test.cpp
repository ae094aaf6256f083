/*
 * Checks the lock files that UucpLock keeps for serial ports, using a folder named after the
 * process id in place of the system's. Tests either let Acquire write the file or plant one first,
 * then read the holder's id back from disk, so both the returned result and the file left behind
 * are checked.
 */
#include "serial/uucp_lock.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "serial/serial_texts.h"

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
  // Extraction skips the padding in front of the number. With no file the read fails and the
  // initial 0 comes back, which matches no holder a test expects.
  pid_t HolderOnDisk() const {
    std::ifstream file(dir_ / "LCK..ttyS7");
    pid_t pid = 0;
    file >> pid;
    return pid;
  }
  // The child exits at once and waitpid reaps it. Without the reaping its id would still belong to
  // a zombie process.
  static pid_t GoneProcess() {
    const pid_t child = fork();
    if (child == 0) _exit(0);
    waitpid(child, nullptr, 0);
    return child;
  }

  // Must stay declared above lock_, whose initializer reads it.
  std::filesystem::path dir_;
  UucpLock lock_{dir_.string()};
};

TEST_F(UucpLockTest, WritesTheOwnProcessIdAndRemovesTheFileOnRelease) {
  ASSERT_TRUE(lock_.Acquire("/dev/ttyS7"));
  EXPECT_EQ(HolderOnDisk(), getpid());
  lock_.Release();
  EXPECT_FALSE(std::filesystem::exists(dir_ / "LCK..ttyS7"));
}

TEST_F(UucpLockTest, ALockOfALivingProcessRefusesNamingThePortAndTheHolder) {
  // The parent is a running process other than this one, so its id stands for a foreign holder.
  PlantLock(getppid());
  const Result<void> taken = lock_.Acquire("/dev/ttyS7");
  ASSERT_FALSE(taken) << "took a lock held by a living process";
  EXPECT_EQ(taken.failure().errorNumber, EBUSY);
  const std::string text = PortFailureText("/dev/ttyS7", 57600, taken.failure());
  EXPECT_NE(text.find("/dev/ttyS7"), std::string::npos) << text;
  EXPECT_NE(text.find(std::to_string(getppid())), std::string::npos) << text;
  EXPECT_EQ(text, "Seri port açılamadı: /dev/ttyS7: aygıt başka bir program tarafından kullanılıyor (süreç " +
                      std::to_string(getppid()) + ", kilit dosyası " + (dir_ / "LCK..ttyS7").string() + ").");
  EXPECT_EQ(HolderOnDisk(), getppid());
}

TEST_F(UucpLockTest, ALockLeftByAProcessThatIsGoneIsTakenOver) {
  PlantLock(GoneProcess());
  ASSERT_TRUE(lock_.Acquire("/dev/ttyS7"));
  EXPECT_EQ(HolderOnDisk(), getpid());
}

TEST_F(UucpLockTest, AMissingLockDirectoryLocksNothingAndRefusesNothing) {
  UucpLock nowhere((dir_ / "missing").string());
  EXPECT_TRUE(nowhere.Acquire("/dev/ttyS7"));
}

TEST_F(UucpLockTest, PathsUnderDevKeepTheirSubfoldersInTheName) {
  EXPECT_EQ(lock_.PathFor("/dev/ttyS7"), (dir_ / "LCK..ttyS7").string());
  EXPECT_EQ(lock_.PathFor("/dev/pts/0"), (dir_ / "LCK..pts_0").string());
}

}  // namespace
