// The peer goes while files move both ways: before its box, the end that stays gives each file in
// flight its closing line, saying how far it got, and never that it went well.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "files/posix_file_access.h"
#include "session/fast_end.h"
#include "tests/support/session_pair.h"
#include "tests/support/temp_folders.h"

namespace {

constexpr std::size_t kFileSize = 20'000;
constexpr std::int64_t kUnderWay = 2'000;

enum class Departure { HangsUp, FallsSilent };

struct GoneCase {
  const char* name;
  SessionOptions options;  // of both ends
  Departure departure;
};

void PrintTo(const GoneCase& tested, std::ostream* out) { *out << tested.name; }

class PeerGone : public testing::TestWithParam<GoneCase> {
 protected:
  PeerGone() : pair(filesStaying, filesGoing, GetParam().options, GetParam().options) {}

  template <typename Done>
  void RunUntil(Done done) {
    for (std::size_t step = 0; step < 2'000'000 && !done(); ++step) pair.Turns(1);
    ASSERT_TRUE(done());
  }
  static void Choose(SessionEnd& end, const std::string& path) {
    end.window.fileAnswers.push_back(path);
    end.session.OnBrowseClicked();
  }
  void Depart() {
    if (GetParam().departure == Departure::HangsUp) {
      going.link.Close();
    } else {
      going.link.Damage([](std::string& written) { written.clear(); });
    }
  }
  // The number a closing line gives for the bytes done, of `kFileSize`.
  static std::int64_t DoneIn(const std::string& line, const std::string& opening, const std::string& participle) {
    const std::regex form(std::regex_replace(opening, std::regex(R"([\[\]().])"), R"(\$&)") +
                          " yarıda kaldı: karşı tarafla bağlantı koptu, 20000 baytın ([0-9]+) baytı " + participle +
                          "\\.");
    std::smatch match;
    if (!std::regex_match(line, match, form)) return -1;
    return std::stoll(match[1]);
  }

  TempFolders folders;
  PosixFileAccess filesStaying{folders.a().string()};
  PosixFileAccess filesGoing{folders.b().string()};
  SessionPair pair;
  SessionEnd& staying = pair.a;
  SessionEnd& going = pair.b;
};

TEST_P(PeerGone, EveryFileInFlightGetsItsClosingLineBeforeTheBox) {
  pair.Load();
  if (GetParam().options.fastMode) RunUntil([&] { return staying.session.fast() && going.session.fast(); });
  const std::string outgoing = folders.Put("giden.bin", RandomBytes(kFileSize, 1));
  const std::string incoming = RandomBytes(kFileSize, 2);
  Choose(staying, outgoing);
  Choose(going, folders.Put("gelen.bin", incoming));
  RunUntil([&] {
    return staying.session.state().downloads[0].received >= kUnderWay &&
           going.session.state().downloads[0].received >= kUnderWay;
  });
  std::vector<std::string> cutLines;
  staying.window.duringLog = [&] {
    const std::string& line = staying.window.log.back();
    if (line.find("YARIDA KALDI") == std::string::npos) return;
    EXPECT_TRUE(staying.window.messages.empty()) << "after the box: " << line;
    cutLines.push_back(line);
  };
  Depart();
  RunUntil([&] { return staying.window.ended; });

  ASSERT_EQ(cutLines.size(), 2u);
  const std::int64_t sent =
      DoneIn(cutLines[0], "[DEBUG][SLOT1][DOSYA YOLLAMA YARIDA KALDI] " + outgoing + " isimli dosyanın yollanması",
             "yollanmıştı");
  EXPECT_GE(sent, going.session.state().downloads[0].received) << cutLines[0];
  EXPECT_LT(sent, static_cast<std::int64_t>(kFileSize)) << cutLines[0];
  const std::int64_t received =
      DoneIn(cutLines[1], "[DEBUG][SLOT1][DOSYA ALIMI YARIDA KALDI] gelen.bin isimli dosyanın alımı", "alınmıştı");
  const std::string stored = Content(folders.a() / "gelen.bin");
  EXPECT_EQ(received, static_cast<std::int64_t>(stored.size())) << cutLines[1];
  EXPECT_EQ(stored, incoming.substr(0, stored.size()));
  for (const std::string& line : staying.window.log) EXPECT_EQ(line.find("başarıyla"), std::string::npos) << line;
  for (const int bar : {1, 4}) EXPECT_FALSE(staying.window.bars[bar].visible) << "bar " << bar;
  EXPECT_EQ(staying.window.messages,
            std::vector<std::string>{"Karşıdaki uygulama sonlandı. Programı sonlandırıyorum... !"});
}

// A file read to its end whose close the peer never acknowledged: all of its bytes went out, not one
// more for the read that met the end.
TEST(PeerGoneBeforeTheClose, AFileSentWholeButNeverAcknowledgedSaysAllItsBytesWentOut) {
  constexpr SessionOptions kThreeWires{.fastMode = true, .peerSilenceEnds = true};
  TempFolders folders;
  PosixFileAccess filesStaying{folders.a().string()};
  PosixFileAccess filesGoing{folders.b().string()};
  SessionPair pair(filesStaying, filesGoing, kThreeWires, kThreeWires);
  pair.Load();
  for (int step = 0; step < 2000 && !(pair.a.session.fast() && pair.b.session.fast()); ++step) pair.Turns(1);
  pair.b.link.Damage([](std::string& written) { written.clear(); });
  const std::string path = folders.Put("kisa.bin", RandomBytes(100, 3));
  pair.a.window.fileAnswers.push_back(path);
  pair.a.session.OnBrowseClicked();
  for (int step = 0; step < 100'000 && !pair.a.window.ended; ++step) pair.Turns(1);
  ASSERT_TRUE(pair.a.window.ended);
  EXPECT_EQ(pair.a.window.log.end()[-1],
            "[DEBUG][SLOT1][DOSYA YOLLAMA YARIDA KALDI] " + path +
                " isimli dosyanın yollanması yarıda kaldı: karşı tarafla bağlantı koptu, 100 baytın 100 baytı "
                "yollanmıştı.");
}

INSTANTIATE_TEST_SUITE_P(
    Departures, PeerGone,
    testing::Values(GoneCase{"LegacyHangUp", {}, Departure::HangsUp},
                    GoneCase{"FastHangUp", {.fastMode = true}, Departure::HangsUp},
                    GoneCase{"FastSilenceOnThreeWires", {.fastMode = true, .peerSilenceEnds = true}, Departure::FallsSilent}),
    [](const testing::TestParamInfo<GoneCase>& tested) { return tested.param.name; });

}  // namespace
