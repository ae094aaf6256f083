#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "exchange/packet.h"
#include "fast/checks.h"
#include "files/posix_file_access.h"
#include "ports/line_rate_control.h"
#include "session/fast_end.h"
#include "tests/fast/undetected_error.h"
#include "tests/support/no_files.h"
#include "tests/support/session_pair.h"
#include "tests/support/temp_folders.h"

namespace {

constexpr char kSwitchedLine[] = "[DEBUG] Karşı taraf da SeriAktar: hızlı moda geçildi";
constexpr SessionOptions kFast{.fastMode = true};
constexpr SessionOptions kLegacy{};

std::size_t Count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<std::size_t>(std::count(lines.begin(), lines.end(), line));
}

std::size_t OffersWritten(const SessionEnd& end) {
  const auto& written = end.link.written();
  return static_cast<std::size_t>(
      std::count_if(written.begin(), written.end(), [](const std::string& packet) { return packet.starts_with("ZO"); }));
}

// Two ends with real working folders; each may run the fast mode or not.
class FastSwitchTest : public testing::Test {
 protected:
  FastSwitchTest(const SessionOptions& optionsA, const SessionOptions& optionsB)
      : pair(filesA, filesB, optionsA, optionsB) {}

  void EnterNick(SessionEnd& end, const std::string& nick) {
    end.window.nickBox = nick;
    end.session.OnNickKeyDown(kKeyEnter);
  }
  void EnterMessage(SessionEnd& end, const std::string& message) {
    end.session.OnMessageKeyDown('A');
    end.window.messageBox = message;
    end.session.OnMessageKeyDown(kKeyEnter);
  }
  void Choose(SessionEnd& end, const std::string& path) {
    end.window.fileAnswers.push_back(path);
    end.session.OnBrowseClicked();
  }
  template <typename Done>
  void RunUntil(Done done) {
    for (std::size_t step = 0; step < 2'000'000 && !done(); ++step) pair.Turns(1);
    ASSERT_TRUE(done());
  }
  static bool Logged(const SessionEnd& end, const std::string& line) { return Count(end.window.log, line) == 1; }

  TempFolders folders;
  PosixFileAccess filesA{folders.a().string()};
  PosixFileAccess filesB{folders.b().string()};
  SessionPair pair;
};

struct ModeCase {
  const char* name;
  SessionOptions a;
  SessionOptions b;
  bool switches;
  std::size_t offersByA;
  std::size_t offersByB;
};

class ModeAgreement : public FastSwitchTest, public testing::WithParamInterface<ModeCase> {
 protected:
  ModeAgreement() : FastSwitchTest(GetParam().a, GetParam().b) {}
};

// Whichever end offers, a legacy end (--legacy) sees one packet of a kind it ignores, and both go on
// in the legacy exchange; two ends of the fast mode switch, and letters outside Windows-1254 cross.
TEST_P(ModeAgreement, BothEndsAgreeOnOneModeAndChatCrosses) {
  const ModeCase& c = GetParam();
  pair.Load();
  EnterNick(pair.a, "Ayşe");
  EnterNick(pair.b, "Çağrı");
  EnterMessage(pair.a, "Selam ✓");
  pair.Turns(3000);
  EXPECT_EQ(pair.a.session.fast() != nullptr, c.switches);
  EXPECT_EQ(pair.b.session.fast() != nullptr, c.switches);
  EXPECT_EQ(Count(pair.a.window.log, kSwitchedLine), c.switches ? 1u : 0u);
  EXPECT_EQ(Count(pair.b.window.log, kSwitchedLine), c.switches ? 1u : 0u);
  EXPECT_EQ(OffersWritten(pair.a), c.offersByA);
  EXPECT_EQ(OffersWritten(pair.b), c.offersByB);
  EXPECT_TRUE(Logged(pair.b, "[DEBUG] Yeni kullanıcı giriş yaptı {Ayşe}"));
  EXPECT_TRUE(Logged(pair.a, "[DEBUG] Yeni kullanıcı giriş yaptı {Çağrı}"));
  EXPECT_TRUE(Logged(pair.b, c.switches ? "Ayşe : Selam ✓" : "Ayşe : Selam ?"));
  EXPECT_EQ(pair.a.window.status, c.switches ? "Hızlı mod" : "Eski protokol");
  if (c.switches) return;
  for (const SessionEnd* end : {&pair.a, &pair.b}) {
    for (const std::string& packet : end->link.written()) {
      EXPECT_TRUE(IsPacketKind(packet.front()) || packet == "ZO220F28") << packet;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Modes, ModeAgreement,
    testing::Values(ModeCase{"BothFast", kFast, kFast, true, 1, 0},
                    ModeCase{"FastWithLegacy", kFast, kLegacy, false, 1, 0},
                    ModeCase{"LegacyWithFast", kLegacy, kFast, false, 0, 1},
                    ModeCase{"BothLegacy", kLegacy, kLegacy, false, 0, 0}),
    [](const testing::TestParamInfo<ModeCase>& tested) { return tested.param.name; });

struct DamageCase {
  const char* name;
  const char* packet;  // the first packet of the negotiation that begins so has one bit flipped
};

class DamagedNegotiation : public FastSwitchTest, public testing::WithParamInterface<DamageCase> {
 protected:
  DamagedNegotiation() : FastSwitchTest(kFast, kFast) {}
};

// A damaged offer is an unknown packet to the peer, which then offers itself; a damaged answer
// leaves the offerer to find the accepter's frames. Either way both switch, and nothing typed is lost.
TEST_P(DamagedNegotiation, BothEndsStillSwitchAndNothingIsLost) {
  bool struck = false;  // one packet of either end
  for (LoopbackEnd* end : {&pair.cable.a(), &pair.cable.b()}) {
    end->Damage([&](std::string& bytes) {
      if (struck || !bytes.starts_with(GetParam().packet)) return;
      bytes[3] = static_cast<char>(bytes[3] ^ 0x04);
      struck = true;
    });
  }
  pair.Load();
  EnterNick(pair.a, "Ayşe");
  EnterMessage(pair.b, "Geldi mi?");
  pair.Turns(3000);
  EXPECT_TRUE(struck);
  EXPECT_NE(pair.a.session.fast(), nullptr);
  EXPECT_NE(pair.b.session.fast(), nullptr);
  EXPECT_TRUE(Logged(pair.b, "[DEBUG] Yeni kullanıcı giriş yaptı {Ayşe}"));
  EXPECT_TRUE(Logged(pair.a, " : Geldi mi?"));
}

INSTANTIATE_TEST_SUITE_P(Damage, DamagedNegotiation,
                         testing::Values(DamageCase{"Offer", "ZO"}, DamageCase{"Answer", "ZK"}),
                         [](const testing::TestParamInfo<DamageCase>& tested) { return tested.param.name; });

class WorkAtTheSwitch : public FastSwitchTest {
 protected:
  WorkAtTheSwitch() : FastSwitchTest(kFast, kFast) {}
};

// a types before the first turns: its nickname and message are under way in the legacy exchange
// when b's offer comes, and each arrives once, whole.
TEST_F(WorkAtTheSwitch, ATextHalfSentArrivesOnceWhole) {
  EXPECT_TRUE(pair.a.session.OnLoad());
  EXPECT_TRUE(pair.b.session.OnLoad());
  EnterNick(pair.a, "Ayşe Nur Yılmaz");
  const std::string message = "Bu mesaj yedi karakterden çok daha uzun";
  EnterMessage(pair.a, message);
  pair.Turns(3000);
  ASSERT_NE(pair.a.session.fast(), nullptr);
  const auto& written = pair.a.link.written();
  const auto answer = std::find_if(written.begin(), written.end(), [](const std::string& p) { return p.starts_with("ZK"); });
  ASSERT_NE(answer, written.end());
  EXPECT_TRUE(std::any_of(written.begin(), answer, [](const std::string& p) { return p.front() == '0'; }))
      << "the nickname was not half sent at the switch";
  EXPECT_TRUE(Logged(pair.b, "[DEBUG] Yeni kullanıcı giriş yaptı {Ayşe Nur Yılmaz}"));
  EXPECT_TRUE(Logged(pair.b, "Ayşe Nur Yılmaz : " + message));
  EXPECT_EQ(Count(pair.b.window.log, "[DEBUG] Kullanıcı mesaj yazmaya başladı {Ayşe Nur Yılmaz}"), 1u);
}

// b's own small file keeps its turns busy, so it offers only once that file has gone; a's larger file
// is then under way. It goes on in the fast mode and its close checks the whole file.
TEST_F(WorkAtTheSwitch, AFileUnderWayGoesOnAndIsCheckedWhole) {
  const std::string big = RandomBytes(3000, 1);
  const std::string pathA = folders.Put("buyuk.bin", big);
  const std::string pathB = folders.Put("kucuk.bin", "kısa");
  EXPECT_TRUE(pair.a.session.OnLoad());
  EXPECT_TRUE(pair.b.session.OnLoad());
  Choose(pair.a, pathA);
  Choose(pair.b, pathB);
  RunUntil([&] { return Logged(pair.b, "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] buyuk.bin isimli dosya başarıyla kaydedildi."); });
  ASSERT_NE(pair.a.session.fast(), nullptr);
  const auto& written = pair.a.link.written();
  const auto answer = std::find_if(written.begin(), written.end(), [](const std::string& p) { return p.starts_with("ZK"); });
  EXPECT_TRUE(std::any_of(written.begin(), answer, [](const std::string& p) { return p.front() == '6'; }))
      << "no data of a's file went before the switch";
  EXPECT_EQ(Content(folders.b() / "buyuk.bin"), big);
  EXPECT_EQ(Content(folders.a() / "kucuk.bin"), "kısa");
}

// Files started in the fast mode: three each way at once, byte-exact, each logged as saved.
TEST_F(WorkAtTheSwitch, FilesBothWaysInTheFastMode) {
  pair.Load();
  pair.Turns(200);
  ASSERT_NE(pair.a.session.fast(), nullptr);
  std::vector<std::string> contents;
  for (int file = 0; file < 6; ++file) {
    contents.push_back(RandomBytes(5000 + static_cast<std::size_t>(file) * 700, static_cast<unsigned>(file)));
    Choose(file < 3 ? pair.a : pair.b, folders.Put("dosya" + std::to_string(file), contents.back()));
  }
  const auto received = [&](const SessionEnd& end) {
    return std::count_if(end.window.log.begin(), end.window.log.end(),
                         [](const std::string& line) { return line.find("[DOSYA ALIMI") != std::string::npos; });
  };
  RunUntil([&] { return received(pair.a) == 3 && received(pair.b) == 3; });
  for (int file = 0; file < 6; ++file) {
    const SessionEnd& receiver = file < 3 ? pair.b : pair.a;
    const std::string name = "dosya" + std::to_string(file);
    EXPECT_EQ(Content((file < 3 ? folders.b() : folders.a()) / name), contents[file]) << name;
    EXPECT_TRUE(Logged(receiver, "[DEBUG][SLOT" + std::to_string(file % 3 + 1) + "][DOSYA ALIMI TAMAM] " + name +
                                     " isimli dosya başarıyla kaydedildi."))
        << name;
  }
}

// A frame that passes its check but carries a changed byte, as an undetected line error would: the
// close's whole-file check tells, and the file is not logged as saved.
TEST_F(WorkAtTheSwitch, AFileWhoseWholeCheckFailsIsNotLoggedAsSaved) {
  pair.Load();
  pair.Turns(200);
  ASSERT_NE(pair.b.session.fast(), nullptr);
  UndetectedError error(500, 0x01);  // a file byte, late in a data message
  pair.cable.a().Damage([&](std::string& frame) { error.Strike(frame); });
  Choose(pair.a, folders.Put("bozuk.bin", RandomBytes(4000, 7)));
  RunUntil([&] { return pair.b.window.log.back().find("[DOSYA ALIMI") != std::string::npos; });
  EXPECT_TRUE(error.struck());
  EXPECT_TRUE(Logged(pair.b, "[DEBUG][SLOT1][DOSYA ALIMI HATALI] bozuk.bin isimli dosya gelen verilerle kaydedildi, "
                             "ancak içeriği gönderilen dosyayla uyuşmuyor (CRC-32 tutmadı). Gelen kısım {.bozuk.bin.seriaktar-part} "
                             "yarım dosyası olarak saklandı; dosya yeniden yollanırsa kaldığı yerden sürer."));
  EXPECT_EQ(Count(pair.b.window.log, "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] bozuk.bin isimli dosya başarıyla kaydedildi."), 0u);
}

// A peer that answered the offer, or made it, and then sends nothing more: its silence, counted from
// the switch since no frame ever came, makes this end wait for it, whether or not CTS could tell (a
// frozen machine keeps its CTS up). No box: the window stays.
struct SilenceCase {
  const char* name;
  bool peerOffers;  // else this end offers and the peer answers
};

class FastPresence : public testing::TestWithParam<SilenceCase> {};

TEST_P(FastPresence, APeerSilentFromTheSwitchOnIsWaitedFor) {
  NoFiles files;
  LoopbackCable cable;
  SessionEnd a{cable.a(), files, {.fastMode = true}};
  LoopbackEnd& peer = cable.b();  // played by the test
  EXPECT_TRUE(peer.Open());
  EXPECT_TRUE(a.session.OnLoad());
  if (GetParam().peerOffers) {
    peer.Write("ZO120159");
  } else {
    peer.Write("A");
    cable.PumpAll(4);
    ASSERT_EQ(a.link.written().back(), "ZO220F28");
    peer.Write("ZK120199");
  }
  for (int step = 0; step < 4 && a.session.fast() == nullptr; ++step) cable.Pump();
  ASSERT_NE(a.session.fast(), nullptr);
  const SteadyTime switched = cable.timers().Now();
  const auto sinceSwitch = [&] { return cable.timers().Now() - switched; };
  for (int step = 0; step < 10'000 && !a.session.waiting() && sinceSwitch() < std::chrono::minutes(1); ++step) cable.Pump();
  EXPECT_TRUE(a.session.waiting());
  EXPECT_TRUE(a.window.messages.empty());
  EXPECT_FALSE(a.window.ended);
  EXPECT_GE(sinceSwitch(), std::chrono::seconds(5));
  EXPECT_LT(sinceSwitch(), std::chrono::seconds(6));
}

INSTANTIATE_TEST_SUITE_P(Switches, FastPresence,
                         testing::Values(SilenceCase{"PeerAnswered", false}, SilenceCase{"PeerOffered", true}),
                         [](const testing::TestParamInfo<SilenceCase>& tested) { return tested.param.name; });

class DialogOpen : public FastSwitchTest {
 protected:
  static constexpr SessionOptions kFast{.fastMode = true};
  DialogOpen() : FastSwitchTest(kFast, kFast) {}
};

// A user who takes his time in the file dialog: the line goes on meanwhile, so neither end takes the
// other for gone, b's message arrives while the dialog is open, and the file chosen then goes whole.
TEST_F(DialogOpen, TheFastModeKeepsTheLineGoingWhileTheFileDialogIsOpen) {
  pair.Load();
  pair.Turns(200);
  ASSERT_NE(pair.a.session.fast(), nullptr);
  const std::string content = RandomBytes(3000, 9);
  std::size_t linesBefore = 0;
  std::size_t messageLinesInside = 0;
  pair.a.window.duringDialog = [&] {
    linesBefore = pair.a.window.log.size();
    EnterMessage(pair.b, "Dosyayı bekliyorum");
    pair.Turns(3000);  // some 10 s of the dialog's own event loop
    messageLinesInside = pair.a.window.log.size() - linesBefore;
  };
  Choose(pair.a, folders.Put("sonra.bin", content));
  EXPECT_GE(messageLinesInside, 1u);
  RunUntil([&] { return Logged(pair.b, "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] sonra.bin isimli dosya başarıyla kaydedildi."); });
  EXPECT_EQ(Content(folders.b() / "sonra.bin"), content);
  EXPECT_FALSE(pair.a.window.ended || pair.b.window.ended);
  EXPECT_FALSE(pair.a.session.waiting() || pair.b.session.waiting());
  EXPECT_TRUE(pair.a.window.messages.empty() && pair.b.window.messages.empty());
}

// A port whose rate the session sets: it takes every rate but those it is told to refuse.
class RecordingRates final : public LineRateControl {
 public:
  Result<void> SetLineRate(int baud) override {
    if (baud == refused) {
      return Failure{.kind = Failure::Kind::Rate, .errorNumber = EINVAL, .subject = "/dev/ttyUSB0", .detail = ""};
    }
    set.push_back(baud);
    return {};
  }
  std::string RateFailureText(const Failure& failure, int baud) const override {
    return failure.subject + ", " + std::to_string(baud) + " baud: sürücü bu hızı kabul etmiyor";
  }
  int refused = 0;
  std::vector<int> set;
};

SessionOptions MayRaise(RecordingRates& rates) {
  return {.fastMode = true, .charactersPerSecond = 5760, .lineRate = 57600, .highestRate = 921600, .lineRates = &rates};
}

// The ports come first, so the sessions can be given them.
struct TwoPorts {
  RecordingRates ratesA;
  RecordingRates ratesB;
};

class RateRaise : protected TwoPorts, public FastSwitchTest {
 protected:
  RateRaise() : FastSwitchTest(MayRaise(ratesA), MayRaise(ratesB)) {}
};

// Two ends allowed 921600 baud set their ports to it, each says so once in the log, and the status
// bar shows the rate.
TEST_F(RateRaise, BothPortsGoToTheAgreedRateAndTheLogSaysSo) {
  pair.Load();
  RunUntil([&] { return pair.a.window.status == "Hızlı mod · 921600 baud" && pair.b.window.status == "Hızlı mod · 921600 baud"; });
  for (const SessionEnd* end : {&pair.a, &pair.b}) EXPECT_TRUE(Logged(*end, "[DEBUG] Hat hızı 921600 baud'a yükseltildi"));
  EXPECT_EQ(ratesA.set, std::vector<int>{921600});
  EXPECT_EQ(ratesB.set, std::vector<int>{921600});
}

// A port that refuses the rate: its end names the port's reason, the other finds no proof; both
// go back and take the next lower rate.
TEST_F(RateRaise, APortThatRefusesTheRateIsNamedAndTheNextLowerIsTaken) {
  ratesB.refused = 921600;
  pair.Load();
  RunUntil([&] { return pair.a.window.status == "Hızlı mod · 460800 baud" && pair.b.window.status == "Hızlı mod · 460800 baud"; });
  const std::string refused =
      "[DEBUG] 921600 baud denenemedi (/dev/ttyUSB0, 921600 baud: sürücü bu hızı kabul etmiyor): 57600 baud'da kalındı";
  const std::string notCarried = "[DEBUG] 921600 baud denendi, hat bu hızı taşımadı: 57600 baud'da kalındı";
  EXPECT_TRUE(Logged(pair.b, refused));
  EXPECT_TRUE(Logged(pair.a, notCarried));
  for (const SessionEnd* end : {&pair.a, &pair.b}) EXPECT_TRUE(Logged(*end, "[DEBUG] Hat hızı 460800 baud'a yükseltildi"));
}

// A folder dropped in the fast mode: its files go with their paths below it, the hidden one left
// out, and the receiver makes the same folders in its working folder, one it already has used as it
// is. Four files for three slots: the fourth waits its turn on this side.
TEST_F(WorkAtTheSwitch, AFolderGoesWithItsFilesBelowItAndTheReceiverMakesTheSameFolders) {
  std::filesystem::create_directories(folders.send() / "tatil" / "2024");
  std::filesystem::create_directory(folders.b() / "tatil");
  const std::vector<std::string> names = {"tatil/2024/deniz.jpg", "tatil/2024/kum.jpg", "tatil/a.txt", "tatil/b.txt"};
  std::vector<std::string> contents;
  for (std::size_t file = 0; file < names.size(); ++file) {
    contents.push_back(RandomBytes(3000 + file * 500, static_cast<unsigned>(file + 20)));
    folders.Put(names[file], contents.back());
  }
  folders.Put("tatil/.gizli", "gitmez");
  pair.Load();
  pair.Turns(200);
  ASSERT_NE(pair.a.session.fast(), nullptr);
  const std::string folder = (folders.send() / "tatil").string();
  pair.a.session.OnFilesDropped({folder});
  const auto saved = [&](const std::string& name) {
    return std::any_of(pair.b.window.log.begin(), pair.b.window.log.end(), [&](const std::string& line) {
      return line.ends_with("][DOSYA ALIMI TAMAM] " + name + " isimli dosya başarıyla kaydedildi.");
    });
  };
  RunUntil([&] { return std::all_of(names.begin(), names.end(), saved); });
  for (std::size_t file = 0; file < names.size(); ++file) {
    EXPECT_EQ(Content(folders.b() / names[file]), contents[file]) << names[file];
    EXPECT_TRUE(std::any_of(pair.a.window.log.begin(), pair.a.window.log.end(), [&](const std::string& line) {
      return line.ends_with("][DOSYA YOLLAMA] " + (folders.send() / names[file]).string() +
                            " isimli dosyanın yollanması başladı.");
    })) << names[file];
  }
  EXPECT_TRUE(Logged(pair.a, "[DEBUG][KLASÖR YOLLAMA] " + folder +
                                 " klasöründeki 4 dosya, klasördeki yerleriyle yollanmak üzere sıraya alındı."));
  EXPECT_FALSE(std::filesystem::exists(folders.b() / "tatil" / ".gizli"));
  EXPECT_FALSE(std::filesystem::exists(folders.b() / "deniz.jpg"));
  EXPECT_TRUE(pair.a.window.messages.empty());
}

// Five files dropped at once in the fast mode: three take the slots, two wait with a line each and
// start as slots free up, and all five arrive whole.
TEST_F(WorkAtTheSwitch, FilesBeyondTheFreeSlotsWaitOnThisSideAndGoAsSlotsFreeUp) {
  pair.Load();
  pair.Turns(200);
  ASSERT_NE(pair.a.session.fast(), nullptr);
  std::vector<std::string> paths;
  for (int file = 0; file < 5; ++file) {
    paths.push_back(folders.Put("sira" + std::to_string(file), RandomBytes(4000, static_cast<unsigned>(file + 40))));
  }
  pair.a.session.OnFilesDropped(paths);
  EXPECT_TRUE(Logged(pair.a, "[DEBUG][DOSYA YOLLAMA SIRASI] " + paths[4] +
                                 " isimli dosya sıraya alındı: üç upload slotu da dolu, sırada 2 dosya var. "
                                 "Bir slot boşalınca yollanacak."));
  RunUntil([&] { return Logged(pair.b, "[DEBUG][SLOT2][DOSYA ALIMI TAMAM] sira4 isimli dosya başarıyla kaydedildi.") ||
                        Logged(pair.b, "[DEBUG][SLOT1][DOSYA ALIMI TAMAM] sira4 isimli dosya başarıyla kaydedildi.") ||
                        Logged(pair.b, "[DEBUG][SLOT3][DOSYA ALIMI TAMAM] sira4 isimli dosya başarıyla kaydedildi."); });
  for (int file = 0; file < 5; ++file) {
    EXPECT_EQ(Content(folders.b() / ("sira" + std::to_string(file))), Content(paths[file])) << file;
  }
}

// An announcement the engine carries whatever its name: one that would reach outside the working
// folder, through "..", a hidden component or a link already there, stores nothing anywhere.
class HostileFolderNames : public FastSwitchTest, public testing::WithParamInterface<const char*> {
 protected:
  HostileFolderNames() : FastSwitchTest(kFast, kFast) {}
  struct Bytes final : UploadSource {
    std::size_t Read(std::span<char> into) override {
      const std::size_t count = std::min(into.size(), left.size());
      std::copy_n(left.begin(), count, into.begin());
      sent = {.length = sent.length + count, .crc32 = Crc32(std::string_view(left).substr(0, count), sent.crc32)};
      left.erase(0, count);
      return count;
    }
    FileCheck Sent() const override { return sent; }
    std::string left = "zararlı";
    FileCheck sent;
  };
};

TEST_P(HostileFolderNames, StoreNothingOutsideTheWorkingFolder) {
  std::filesystem::create_directory_symlink(folders.outside(), folders.b() / "bag");
  pair.Load();
  pair.Turns(200);
  ASSERT_NE(pair.a.session.fast(), nullptr);
  const auto before = Snapshot(folders.b());
  Bytes source;
  ASSERT_TRUE(pair.a.session.fast()->session().StartUpload(1, {source.left.size(), GetParam()}, source));
  RunUntil([&] { return pair.b.window.log.back().find("[DEBUG][SLOT2][DOSYA ALIMI") != std::string::npos; });
  EXPECT_EQ(Snapshot(folders.b()), before);
  EXPECT_TRUE(std::filesystem::is_empty(folders.outside()));
  EXPECT_FALSE(std::filesystem::exists(folders.root / "disari"));
}

INSTANTIATE_TEST_SUITE_P(Names, HostileFolderNames,
                         testing::Values("../disari", "tatil/../../disari", "tatil/.ssh/authorized_keys",
                                         "bag/disari", "bag/alt/disari", "tatil//disari"));

}  // namespace

