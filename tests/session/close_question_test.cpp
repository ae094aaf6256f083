// Closing the window while files move: the question, its two answers, and the line while it is open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/posix_file_access.h"
#include "tests/support/session_pair.h"
#include "tests/support/temp_folders.h"

namespace {

constexpr char kQuestion[] = "Dosya aktarımı sürüyor. Yine de kapatılsın mı? [Yine de kapat] [Vazgeç]";

struct ModeCase {
  const char* name;
  SessionOptions options;
  bool lineGoesOnInside;  // the fast mode's line goes on in a dialog's loop; a legacy turn never runs there
};

class CloseQuestion : public testing::TestWithParam<ModeCase> {
 protected:
  CloseQuestion() : pair(filesA, filesB, GetParam().options, GetParam().options) {
    pair.Load();
    pair.Turns(200);
  }
  // a sends a file of `size` bytes and the turns go on until b receives it.
  void StartSending(std::size_t size) {
    pair.a.window.fileAnswers.push_back(folders.Put("uzun.bin", RandomBytes(size, 3)));
    pair.a.session.OnBrowseClicked();
    for (int step = 0; step < 10'000 && pair.b.session.transferSlots().downloads[0].received.length == 0; ++step) pair.Turns(1);
    ASSERT_GT(pair.b.session.transferSlots().downloads[0].received.length, 0u);
  }

  TempFolders folders;
  PosixFileAccess filesA{folders.a().string()};
  PosixFileAccess filesB{folders.b().string()};
  SessionPair pair;
};

TEST_P(CloseQuestion, WithNoFileMovingTheWindowClosesWithoutAWord) {
  EXPECT_TRUE(pair.a.session.OnCloseRequested());
  EXPECT_TRUE(pair.a.window.questions.empty());
}

TEST_P(CloseQuestion, WhileAFileMovesTheUserIsAskedAndEitherAnswerIsKept) {
  StartSending(200'000);
  for (const bool closeAnyway : {false, true}) {
    pair.a.window.confirmAnswer = closeAnyway;
    EXPECT_EQ(pair.a.session.OnCloseRequested(), closeAnyway);
  }
  EXPECT_EQ(pair.a.window.questions, (std::vector<std::string>{kQuestion, kQuestion}));
  EXPECT_TRUE(pair.a.session.transferSlots().uploads[0].active);  // the answer alone ends nothing
}

TEST_P(CloseQuestion, WhileTheQuestionIsOpenOnlyTheFastModesLineGoesOn) {
  StartSending(200'000);
  const auto before = static_cast<std::int64_t>(pair.b.session.transferSlots().downloads[0].received.length);
  std::uint64_t turnsInside = 0;
  std::int64_t receivedInside = 0;
  pair.a.window.duringDialog = [&] {
    const std::uint64_t turns = pair.a.session.turns();
    pair.Turns(2000);  // the question's own event loop
    turnsInside = pair.a.session.turns() - turns;
    receivedInside = static_cast<std::int64_t>(pair.b.session.transferSlots().downloads[0].received.length) - before;
  };
  EXPECT_FALSE(pair.a.session.OnCloseRequested());
  EXPECT_EQ(turnsInside, 0u);
  EXPECT_EQ(receivedInside > 0, GetParam().lineGoesOnInside) << receivedInside;
  pair.a.window.duringDialog = nullptr;
  for (int step = 0; step < 2'000'000 && pair.b.session.transferSlots().downloads[0].active; ++step) pair.Turns(1);
  EXPECT_EQ(Content(folders.b() / "uzun.bin"), RandomBytes(200'000, 3));
}

INSTANTIATE_TEST_SUITE_P(Modes, CloseQuestion,
                         testing::Values(ModeCase{"Legacy", {}, false}, ModeCase{"Fast", {.fastMode = true}, true}),
                         [](const testing::TestParamInfo<ModeCase>& tested) { return tested.param.name; });

}  // namespace
