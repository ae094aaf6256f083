// Arbitrary packet sequences into one end of the program, with real downloads into a temporary
// working directory. After every packet: exactly one packet was written back, at most three download
// files are open, and nothing outside the working directory was created or changed. Crashes and
// sanitizer reports end the run by themselves.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <span>
#include <string>

#include "files/posix_file_access.h"
#include "fuzz/packet_records.h"
#include "session/session.h"
#include "tests/faults/watched_folders.h"
#include "tests/support/fake_window.h"
#include "tests/support/loopback_link.h"

namespace {

constexpr int kMaxDownloads = 3;

[[noreturn]] void Fail(const std::string& what, std::size_t packetIndex) {
  std::fprintf(stderr, "exchange_fuzz: after packet %zu: %s\n", packetIndex, what.c_str());
  std::abort();
}

// The process's current directory is `beside`, so a relative path that misses the working
// directory shows there.
struct Run {
  Run() { std::filesystem::current_path(folders.beside()); }
  WatchedFolders folders;
  PosixFileAccess files{folders.work().string()};
};

// The program's end is cable end a; the fuzzer plays the peer on end b.
struct ProgramEnd {
  explicit ProgramEnd(PosixFileAccess& files) : session(cable.a(), window, window, files, cable.timers()) {
    cable.a().SetEvents(&session);
    cable.b().Open();
    session.OnLoad();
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

void CheckAfter(Run& run, std::size_t index, std::size_t written) {
  if (written != 1) Fail(std::to_string(written) + " packets written instead of one", index);
  const WatchedFolders::Changes changes = run.folders.TakeChanges();
  if (!changes.outsideWork.empty()) Fail("changed outside the working directory: " + changes.outsideWork, index);
  const int open = changes.openedInWork ? run.folders.FilesOpenInWork() : 0;
  if (open > kMaxDownloads) Fail(std::to_string(open) + " download files open", index);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Run run;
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
  if (run.folders.FilesOpenInWork() != 0) Fail("download files left open at the end", SIZE_MAX);
  return 0;
}
