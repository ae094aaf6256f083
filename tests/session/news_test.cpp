// What the window is told as news, beside its log line: the peer's messages and the files that end.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "files/posix_file_access.h"
#include "tests/support/session_pair.h"
#include "tests/support/temp_folders.h"

namespace {

using Kind = WindowNews::Kind;

struct ModeCase {
  const char* name;
  SessionOptions options;
};

class News : public testing::TestWithParam<ModeCase> {
 protected:
  News() : pair(filesA, filesB, GetParam().options, GetParam().options) {
    pair.Load();
    for (auto [end, nick] : {std::pair{&pair.a, "Ayşe"}, std::pair{&pair.b, "Bora"}}) {
      end->window.nickBox = nick;
      end->session.OnNickKeyDown(kKeyEnter);
    }
    pair.Turns(2000);
  }
  static std::vector<std::string> Told(const SessionEnd& end) {
    std::vector<std::string> told;
    for (const WindowNews& news : end.window.news) {
      told.push_back(std::to_string(static_cast<int>(news.kind)) + " " + news.title + ": " + news.text);
    }
    return told;
  }

  TempFolders folders;
  PosixFileAccess filesA{folders.a().string()};
  PosixFileAccess filesB{folders.b().string()};
  SessionPair pair;
};

TEST_P(News, APeersMessageAndAFileThatEndsAreNewsTheirOwnLinesAndTypingAreNot) {
  pair.b.session.OnMessageKeyDown('M');
  pair.b.window.messageBox = "Merhaba <Ayşe>";
  pair.b.session.OnMessageKeyDown(kKeyEnter);
  const std::string path = folders.Put("rapor.txt", RandomBytes(5000, 2));
  pair.a.window.fileAnswers.push_back(path);
  pair.a.session.OnBrowseClicked();
  for (int step = 0; step < 1'000'000 && (pair.a.window.news.size() < 2 || pair.b.window.news.empty()); ++step) pair.Turns(1);
  const auto message = std::to_string(static_cast<int>(Kind::PeerMessage));
  EXPECT_EQ(Told(pair.a), (std::vector<std::string>{message + " Bora: Merhaba <Ayşe>",
                                                     std::to_string(static_cast<int>(Kind::FileSent)) +
                                                         " Dosya yollaması bitti: " + path + " isimli dosya başarıyla yollandı."}));
  EXPECT_EQ(Told(pair.b), (std::vector<std::string>{std::to_string(static_cast<int>(Kind::FileReceived)) +
                                                     " Dosya alımı bitti: rapor.txt isimli dosya başarıyla kaydedildi."}));
}

INSTANTIATE_TEST_SUITE_P(Modes, News, testing::Values(ModeCase{"Legacy", {}}, ModeCase{"Fast", {.fastMode = true}}),
                         [](const testing::TestParamInfo<ModeCase>& tested) { return tested.param.name; });

}  // namespace
