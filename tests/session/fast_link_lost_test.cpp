// The line to the peer is lost in the middle of a file and comes back within the same run: both
// ends' transfers keep their files, the fast mode starts again on the line, and the file goes on
// from where the receiver stopped, only the missing bytes crossing.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "chat/chat.h"
#include "files/posix_file_access.h"
#include "session/fast_end.h"
#include "session/transfer_status.h"
#include "tests/support/fake_window.h"
#include "tests/support/loopback_link.h"
#include "tests/support/no_legacy_sends.h"
#include "tests/support/temp_folders.h"
#include "transfer/transfer.h"

namespace {

// A status bar's line before the fast mode has one.
struct NoLine final : TransferStatus::Line {
  std::string Mode() const override { return {}; }
  double CharactersPerSecond() const override { return 5760; }
};

// One end's program, whose fast mode may end and start again while its transfer stays.
struct End final : SerialLinkEvents {
  End(LoopbackEnd& l, const std::string& folder) : link(l), files(folder) { link.SetEvents(this); }

  void StartFast() {
    FastSettings agreed;
    agreed.peerKeepsAlive = false;
    agreed.peerReportsOutcomes = true;
    agreed.peerResumes = true;
    fast = std::make_unique<FastEnd>(agreed, link, link.timers(), chat, transfer, window, status,
                                     FastEnd::PeerNews{.left = [] {}, .lost = [] {}});
    fast->Start({}, UnsentWork{});
  }
  void OnDataReceived() override {
    if (fast) {
      fast->OnDataReceived();
    } else {
      (void)link.ReadAll();  // the line is down: nothing arrives
    }
  }
  void OnCtsChanged() override {}
  bool Logged(const std::string& part) const {
    return std::any_of(window.log.begin(), window.log.end(), [&](const std::string& line) { return line.find(part) != std::string::npos; });
  }

  LoopbackEnd& link;
  PosixFileAccess files;
  FakeWindow window;
  NoLegacySends legacy;
  Chat chat{legacy, window};
  Transfer transfer{legacy, window, window, files, link.timers()};
  NoLine noLine;
  TransferStatus status{transfer.transferSlots(), window, link.timers(), noLine};
  std::unique_ptr<FastEnd> fast;
};

TEST(LinkLost, TheFileGoesOnWhenThePeerIsBack) {
  TempFolders folders;
  LoopbackCable cable;
  ASSERT_TRUE(cable.a().Open() && cable.b().Open());
  End a(cable.a(), folders.a().string());
  End b(cable.b(), folders.b().string());
  const std::string content = RandomBytes(300'000, 9);
  const std::string path = folders.Put("kopuk.bin", content);
  const auto run = [&](auto done) {
    for (std::size_t step = 0; step < 4'000'000 && !done(); ++step) cable.PumpAll(1);
    ASSERT_TRUE(done());
  };
  a.StartFast();
  b.StartFast();
  a.transfer.OnFilesDropped({path});
  a.fast->UserActed();
  run([&] { return b.transfer.transferSlots().downloads[0].received.length >= 100'000; });

  a.fast.reset();
  b.fast.reset();
  a.transfer.LinkLost();
  b.transfer.LinkLost();
  cable.PumpAll(1'000'000);  // what was on the line is lost with it
  const std::uint64_t kept = std::filesystem::file_size(folders.b() / ".kopuk.bin.seriaktar-part");
  EXPECT_TRUE(a.Logged("Karşı taraf dönünce yeniden yollanacak."));
  EXPECT_TRUE(b.Logged("Yarım dosya saklandı; dosya yeniden yollanırsa kaldığı yerden sürer."));

  a.transfer.LinkBack();
  b.transfer.LinkBack();
  a.StartFast();
  b.StartFast();
  run([&] { return a.Logged("[DOSYA YOLLAMA TAMAM]") && b.Logged("[DOSYA ALIMI TAMAM]"); });
  EXPECT_EQ(a.fast->session().counters().fileBytesSent, content.size() - kept);
  EXPECT_TRUE(Content(folders.b() / "kopuk.bin") == content);
  EXPECT_TRUE(b.Logged("kopuk.bin isimli dosya başarıyla kaydedildi."));
  EXPECT_TRUE(a.Logged(path + " isimli dosya başarıyla yollandı."));
}

}  // namespace
