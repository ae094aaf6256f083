#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/posix_file_access.h"
#include "tests/support/failing_files.h"
#include "tests/support/session_pair.h"
#include "tests/support/temp_folders.h"
#include "tests/support/transfer_busy.h"

// Two loaded sessions on a loopback cable, each storing what it receives in its own temporary working
// directory through real file access. Each end's files pass through a FailingFiles, which fails
// nothing until a test asks it to.
class TransferTest : public testing::Test {
 protected:
  TransferTest() { pair.Load(); }

  // The user clicks Browse; the dialog will answer `path`.
  static void Choose(SessionEnd& end, const std::string& path) {
    end.window.fileAnswers.push_back(path);
    end.session.OnBrowseClicked();
  }

  // Runs turns until neither end has anything of a transfer left to do.
  void RunUntilQuiet() {
    RunUntil([&] { return !TransferBusy(a()) && !TransferBusy(b()); });
  }
  // Runs turns until `done` holds.
  template <typename Done>
  void RunUntil(Done done) {
    for (std::size_t turn = 0; turn < kTurnLimit && !done(); ++turn) pair.Turns(1);
    ASSERT_TRUE(done());
  }

  // The packets an end wrote from index `from` on.
  static std::vector<std::string> WrittenSince(const SessionEnd& end, std::size_t from) {
    const auto& written = end.link.written();
    return {written.begin() + static_cast<std::ptrdiff_t>(from), written.end()};
  }

  static bool Logged(const SessionEnd& end, const std::string& line) {
    return std::find(end.window.log.begin(), end.window.log.end(), line) != end.window.log.end();
  }

  const Session& a() const { return pair.a.session; }
  const Session& b() const { return pair.b.session; }

  static constexpr std::size_t kTurnLimit = 4'000'000;

  TempFolders folders;
  PosixFileAccess realA{folders.a().string()};
  PosixFileAccess realB{folders.b().string()};
  FailingFiles filesA{realA};
  FailingFiles filesB{realB};
  SessionPair pair{filesA, filesB};
};
