// The peer goes while files are under way: before its box, the end that stays gives each file in
// flight its closing line, saying how far it got, and never that it went well. A peer in the fast
// mode that goes without a farewell is waited for instead: no box, the window stays.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "files/posix_file_access.h"
#include "session/fast_end.h"
#include "tests/support/session_pair.h"
#include "tests/support/temp_folders.h"

namespace {

constexpr std::size_t kFileSize = 400'000;  // more than the widest window the unpaced cable lets the engine open
constexpr std::uint64_t kUnderWay = 2'000;
constexpr SessionOptions kFast{.fastMode = true};

// The going end still hears, but nothing it writes arrives any more.
void FallSilent(SessionEnd& going) { going.link.Damage([](std::string& written) { written.clear(); }); }

// Two ends with working folders of their own: one stays, the other goes.
class TwoEnds : public testing::Test {
 protected:
  explicit TwoEnds(const SessionOptions& options)
      : fastMode_(options.fastMode), pair(filesStaying, filesGoing, options, options) {}

  // Both load, and switch to the fast mode when they run it.
  void Start() {
    pair.Load();
    if (fastMode_) RunUntil([&] { return staying.session.fast() && going.session.fast(); });
  }
  template <typename Done>
  void RunUntil(Done done) {
    for (std::size_t step = 0; step < 2'000'000 && !done(); ++step) pair.Turns(1);
    ASSERT_TRUE(done());
  }
  static void Choose(SessionEnd& end, const std::string& path) {
    end.window.fileAnswers.push_back(path);
    end.session.OnBrowseClicked();
  }
  // Both files under way, one each way.
  void StartFilesBothWays() {
    outgoing = folders.Put("giden.bin", RandomBytes(kFileSize, 1));
    incoming = RandomBytes(kFileSize, 2);
    Choose(staying, outgoing);
    Choose(going, folders.Put("gelen.bin", incoming));
    RunUntil([&] {
      return staying.session.transferSlots().downloads[0].received.length >= kUnderWay &&
             going.session.transferSlots().downloads[0].received.length >= kUnderWay;
    });
  }

  const bool fastMode_;
  TempFolders folders;
  PosixFileAccess filesStaying{folders.a().string()};
  PosixFileAccess filesGoing{folders.b().string()};
  SessionPair pair;
  SessionEnd& staying = pair.a;
  SessionEnd& going = pair.b;
  std::string outgoing;
  std::string incoming;
};

// The number of bytes done that a closing line of this form gives, or -1 when it has another form.
// `after`: what follows the count's sentence.
std::int64_t DoneIn(const std::string& line, const std::string& opening, const std::string& participle,
                    const std::string& after = {}) {
  const auto escaped = [](const std::string& text) { return std::regex_replace(text, std::regex(R"([\[\]().{}])"), R"(\$&)"); };
  const std::regex form(escaped(opening) + " yarıda kaldı: karşı tarafla bağlantı koptu, " + std::to_string(kFileSize) +
                        " baytın ([0-9]+) baytı " + participle + "\\." + escaped(after));
  std::smatch match;
  return std::regex_match(line, match, form) ? std::stoll(match[1]) : -1;
}

enum class Departure { HangsUp, FallsSilent, SaysFarewell };

void Depart(SessionEnd& going, Departure departure) {
  switch (departure) {
    case Departure::HangsUp: going.link.Close(); break;
    case Departure::FallsSilent: FallSilent(going); break;
    case Departure::SaysFarewell: going.session.SayFarewell(); break;
  }
}

struct GoneCase {
  const char* name;
  SessionOptions options;  // of both ends
  Departure departure;
};

void PrintTo(const GoneCase& tested, std::ostream* out) { *out << tested.name; }

class PeerGone : public TwoEnds, public testing::WithParamInterface<GoneCase> {
 protected:
  PeerGone() : TwoEnds(GetParam().options) {}
};

TEST_P(PeerGone, EveryFileInFlightGetsItsClosingLineBeforeTheBox) {
  Start();
  StartFilesBothWays();
  std::vector<std::string> cutLines;
  staying.window.duringLog = [&] {
    const std::string& line = staying.window.log.back();
    if (line.find("YARIDA KALDI") == std::string::npos) return;
    EXPECT_TRUE(staying.window.messages.empty()) << "after the box: " << line;
    cutLines.push_back(line);
  };
  Depart(going, GetParam().departure);
  RunUntil([&] { return staying.window.ended; });

  ASSERT_EQ(cutLines.size(), 2u);
  const std::int64_t sent =
      DoneIn(cutLines[0], "[DEBUG][SLOT1][DOSYA YOLLAMA YARIDA KALDI] " + outgoing + " isimli dosyanın yollanması",
             "yollanmıştı");
  EXPECT_GE(sent, static_cast<std::int64_t>(going.session.transferSlots().downloads[0].received.length)) << cutLines[0];
  EXPECT_LT(sent, static_cast<std::int64_t>(kFileSize)) << cutLines[0];
  const std::int64_t received =
      DoneIn(cutLines[1], "[DEBUG][SLOT1][DOSYA ALIMI YARIDA KALDI] gelen.bin isimli dosyanın alımı", "alınmıştı",
             GetParam().options.fastMode ? " Gelen kısım {.gelen.bin.seriaktar-part} yarım dosyası olarak saklandı; "
                                           "dosya yeniden yollanırsa kaldığı yerden sürer."
                                         : "");
  // The fast mode keeps what arrived as a partial, for a later resume.
  const std::string stored = Content(folders.a() / (GetParam().options.fastMode ? ".gelen.bin.seriaktar-part" : "gelen.bin"));
  EXPECT_EQ(received, static_cast<std::int64_t>(stored.size())) << cutLines[1];
  EXPECT_EQ(stored, incoming.substr(0, stored.size()));
  for (const std::string& line : staying.window.log) EXPECT_EQ(line.find("başarıyla"), std::string::npos) << line;
  for (const int bar : {1, 4}) EXPECT_FALSE(staying.window.bars[bar].visible) << "bar " << bar;
  EXPECT_EQ(staying.window.messages,
            std::vector<std::string>{"Karşıdaki uygulama sonlandı. Programı sonlandırıyorum... !"});
}

INSTANTIATE_TEST_SUITE_P(Departures, PeerGone,
                         testing::Values(GoneCase{"LegacyHangUp", {}, Departure::HangsUp},
                                         GoneCase{"FastFarewell", kFast, Departure::SaysFarewell}),
                         [](const testing::TestParamInfo<GoneCase>& tested) { return tested.param.name; });

class PeerLost : public TwoEnds, public testing::WithParamInterface<Departure> {
 protected:
  PeerLost() : TwoEnds(kFast) {}
};

// The end that stays says since when it waits, in the log and the status bar, and refuses what its
// user asks to send meanwhile, keeping the text typed.
TEST_P(PeerLost, TheEndThatStaysWaitsAndRefusesToSend) {
  Start();
  StartFilesBothWays();
  Depart(going, GetParam());
  RunUntil([&] { return staying.session.waiting(); });
  pair.Turns(1000);

  const std::regex lost(R"(\[DEBUG\] Karşı tarafla bağlantı koptu \(([0-9]{2}:[0-9]{2}:[0-9]{2})\): karşı taraf bekleniyor)");
  std::smatch since;
  const auto lostLine = std::find_if(staying.window.log.begin(), staying.window.log.end(),
                                     [&](const std::string& line) { return std::regex_match(line, since, lost); });
  ASSERT_NE(lostLine, staying.window.log.end());
  EXPECT_EQ(staying.window.status, "Karşı taraf bekleniyor · bağlantı " + since[1].str() + " itibarıyla yok");
  for (const std::string& line : staying.window.log) EXPECT_EQ(line.find("başarıyla"), std::string::npos) << line;
  EXPECT_FALSE(staying.session.transferSlots().uploads[0].active || staying.session.transferSlots().downloads[0].active);

  const std::size_t dialogsBefore = staying.window.dialogTitles.size();
  staying.window.messageBox = "Orada mısın?";
  staying.session.OnMessageKeyDown(kKeyEnter);
  EXPECT_EQ(staying.window.log.back(), "[DEBUG] Bağlantı yok: mesaj gönderilemedi");
  EXPECT_EQ(staying.window.messageBox, "Orada mısın?");
  staying.session.OnBrowseClicked();
  EXPECT_EQ(staying.window.log.back(), "[DEBUG] Bağlantı yok: dosya gönderilemedi");
  staying.session.OnFilesDropped({"/tmp/a.bin"});
  EXPECT_EQ(staying.window.log.back(), "[DEBUG] Bağlantı yok: /tmp/a.bin gönderilemedi");
  EXPECT_EQ(staying.window.dialogTitles.size(), dialogsBefore);
  EXPECT_TRUE(staying.window.messages.empty());
  EXPECT_FALSE(staying.window.ended);
}

INSTANTIATE_TEST_SUITE_P(Departures, PeerLost, testing::Values(Departure::HangsUp, Departure::FallsSilent),
                         [](const testing::TestParamInfo<Departure>& tested) {
                           return tested.param == Departure::HangsUp ? "HangUp" : "Silence";
                         });

class SilentBeforeTheClose : public TwoEnds {
 protected:
  SilentBeforeTheClose() : TwoEnds(kFast) {}
};

// A file read to its end whose close the peer never acknowledged is not taken for sent; its line
// counts all of its bytes as gone out, and not one more for the read that met the end.
// The peer is of a build without resuming, whose answer to an announcement a file's data would wait for.
TEST_F(SilentBeforeTheClose, AFileSentWholeButNeverAcknowledgedIsCutShortWithAllItsBytesOut) {
  going.link.Damage([](std::string& written) {
    if (written == "ZO220F28") written = "ZO12076C";
    if (written == "ZK220FE8ZK220FE8") written = "ZK1207AC";
  });
  Start();
  FallSilent(going);
  const std::string path = folders.Put("kisa.bin", RandomBytes(100, 3));
  Choose(staying, path);
  RunUntil([&] { return staying.session.waiting(); });
  const std::string cut = "[DEBUG][SLOT1][DOSYA YOLLAMA YARIDA KALDI] " + path +
                          " isimli dosyanın yollanması yarıda kaldı: karşı tarafla bağlantı koptu, 100 baytın 100 "
                          "baytı yollanmıştı. Karşı taraf dönünce yeniden yollanacak.";
  EXPECT_NE(std::find(staying.window.log.begin(), staying.window.log.end(), cut), staying.window.log.end());
  EXPECT_EQ(Content(folders.b() / "kisa.bin").size(), 100u);  // the peer did hear it all
}

}  // namespace
