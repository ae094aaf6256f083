// A peer that puts line breaks, other controls, markup or the program's own words into its nickname
// and messages: in either protocol each thing it sends is one entry of the log, and no entry reads as
// a line of the program.
#include <gtest/gtest.h>

#include <QPlainTextEdit>
#include <QTextDocument>
#include <string>
#include <tuple>
#include <vector>

#include "tests/support/no_files.h"
#include "tests/support/session_pair.h"
#include "tests/ui/window_pair.h"

namespace {

// It opens with "[DEBUG]", so after a raw line break in a peer's text it would stand in the log as
// an entry of its own.
constexpr char kForged[] = "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] sahte.bin isimli dosya başarıyla kaydedildi.";

struct HostileCase {
  const char* name;
  std::string nick;
  std::string message;
  std::string shownNick;  // as the log shows it inside the notices' braces
  // The whole entry the message gives, without its line end.
  std::string messageLine;
};

void PrintTo(const HostileCase& tested, std::ostream* out) { *out << tested.name; }

// It must stay above kCases, whose initialisers read it: within one source file such objects are
// built in the order of their definitions.
const std::string kForgedText = kForged;
// Each control character is expected as its visible Unicode picture, so "\r\n" becomes "␍␊" and
// both halves stay in the entry. Texts holding a NUL are given with their length (4 and 10 bytes),
// since a plain literal would end at the NUL. A nickname that is itself a program line gets a
// space before it, so the entry does not begin with "[DEBUG]".
const std::vector<HostileCase> kCases = {
    {"CrLfInTheNickname", "Ali\r\n" + kForgedText, "selam", "Ali␍␊" + kForgedText, "Ali␍␊" + kForgedText + " : selam"},
    {"CrLfInTheMessage", "Ali", "selam\r\n" + kForgedText, "Ali", "Ali : selam␍␊" + kForgedText},
    {"LfAloneAndCrAlone", "Ali\nVeli", "merhaba\r", "Ali␊Veli", "Ali␊Veli : merhaba␍"},
    {"NulEscapeAndDelete", std::string("A\0li", 4), std::string("a\0b\x1b[31mc\x7f", 10), "A␀li", "A␀li : a␀b␛[31mc␡"},
    {"TheProgramsWordsAsTheNickname", kForgedText, "selam", kForgedText, " " + kForgedText + " : selam"},
    {"Markup", "<b>Ali</b>", "<i>selam</i><br><img src=\"x\">&amp;", "<b>Ali</b>",
     "<b>Ali</b> : <i>selam</i><br><img src=\"x\">&amp;"},
};

struct Protocol {
  const char* name;
  SessionOptions options;
  std::vector<std::string> opening;  // what the log holds before the peer's first text
};

void PrintTo(const Protocol& tested, std::ostream* out) { *out << tested.name; }

const std::vector<Protocol> kProtocols = {
    {"Legacy", {}, {}},
    {"Fast", {.fastMode = true}, {"[DEBUG] Karşı taraf da SeriAktar: hızlı moda geçildi"}},
};

// Puts the end after every line, the last one too.
QString Joined(const std::vector<std::string>& lines, const char* end) {
  QString joined;
  for (const std::string& line : lines) joined += QString::fromStdString(line) + QLatin1String(end);
  return joined;
}

class HostilePeer : public testing::TestWithParam<std::tuple<Protocol, HostileCase>> {
 protected:
  const Protocol& protocol() const { return std::get<0>(GetParam()); }
  const HostileCase& hostile() const { return std::get<1>(GetParam()); }

  // The order matters: both ends are built on the cable, and the peer on files as well, so those
  // come first and are destroyed last.
  NoFiles files;
  LoopbackCable cable;
  WindowEnd victim{cable.a(), protocol().options};
  SessionEnd peer{cable.b(), files, protocol().options};
};

TEST_P(HostilePeer, EachTextIsOneEntryThatNeverReadsAsTheProgramsLine) {
  EXPECT_TRUE(victim.form.Load());
  EXPECT_TRUE(peer.session.OnLoad());
  PumpUntilBothStarted(cable, victim.session, peer.session);
  // In fast mode the texts must wait for the switch, or they could go out before it; in the legacy
  // case the condition is false at once and nothing is pumped.
  for (int turn = 0; turn < 200 && protocol().options.fastMode && !victim.session.fast(); ++turn) cable.PumpAll(1);
  peer.window.nickBox = hostile().nick;
  peer.session.OnNickKeyDown(kKeyEnter);
  peer.session.OnMessageKeyDown('A');  // the first key in the empty box: the typing notice
  peer.window.messageBox = hostile().message;
  peer.session.OnMessageKeyDown(kKeyEnter);
  cable.PumpAll(2000);

  std::vector<std::string> expected = protocol().opening;
  expected.push_back("[DEBUG] Yeni kullanıcı giriş yaptı {" + hostile().shownNick + "}");
  expected.push_back("[DEBUG] Kullanıcı mesaj yazmaya başladı {" + hostile().shownNick + "}");
  expected.push_back(hostile().messageLine);
  EXPECT_EQ(victim.form.LogText(), Joined(expected, "\r\n"));
  const auto& view = ControlNamed<QPlainTextEdit>(victim.form, "txtMesajlar");
  // A raw line break inside an entry would add a block, so the legacy cases must have 3 blocks and
  // the fast ones 4.
  EXPECT_EQ(view.document()->blockCount(), static_cast<int>(expected.size()));
  EXPECT_EQ(view.toPlainText() + "\n", Joined(expected, "\n"));
}

// Two protocols by six cases give 12 tests, with names such as LegacyMarkup; the joined names must
// stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(Texts, HostilePeer, testing::Combine(testing::ValuesIn(kProtocols), testing::ValuesIn(kCases)),
                         [](const testing::TestParamInfo<HostilePeer::ParamType>& tested) {
                           return std::string(std::get<0>(tested.param).name) + std::get<1>(tested.param).name;
                         });

}  // namespace
