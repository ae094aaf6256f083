// Arbitrary packet sequences into one end of the program, with real downloads into a temporary
// working directory. After every packet: exactly one packet was written back, at most three download
// files are open, and nothing outside the working directory was created or changed. Crashes and
// sanitizer reports end the run by themselves.
#include <cstdint>
#include <span>
#include <string>

#include "fuzz/packet_records.h"
#include "fuzz/watched_run.h"
#include "session/session.h"
#include "tests/support/fake_window.h"
#include "tests/support/loopback_link.h"

namespace {

constexpr char kTarget[] = "exchange_fuzz";

// The program's end is cable end a; the fuzzer plays the peer on end b.
struct ProgramEnd {
  explicit ProgramEnd(PosixFileAccess& files) : session(cable.a(), window, window, files, cable.timers()) {
    cable.a().SetEvents(&session);
    // Loopback ends always open.
    static_cast<void>(cable.b().Open());
    static_cast<void>(session.OnLoad());
    Settle();
  }
  // Delivers what waits and throws away what the program wrote to the peer.
  void Settle() {
    while (cable.Pump()) {
    }
    cable.b().ReadAll();
  }
  LoopbackCable cable;
  FakeWindow window;
  Session session;
};

void CheckAfter(WatchedRun& run, std::size_t index, std::size_t written) {
  if (written != 1) Fail(kTarget, std::to_string(written) + " packets written instead of one", index);
  CheckFolders(kTarget, run, index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static WatchedRun run;
  run.folders.ClearWork();
  {
    ProgramEnd end(run.files);
    const std::vector<std::string> packets = SplitRecords(std::span(data, size));
    for (std::size_t i = 0; i < packets.size(); ++i) {
      const std::size_t before = end.cable.a().writeCount();
      end.cable.b().Write(packets[i]);
      end.Settle();
      CheckAfter(run, i, end.cable.a().writeCount() - before);
    }
  }
  // The session has ended with the cable: no download file may stay open.
  if (run.folders.FilesOpenInWork() != 0) Fail(kTarget, "download files left open at the end", SIZE_MAX);
  return 0;
}
