// One end of the program in the fast mode, with real downloads into a temporary working directory.
// The fuzzer plays a peer that has accepted the program's offer and then sends data frames that pass
// every check: each record is the next piece of the chat or the transfer stream, so the messages in
// them (nicknames, texts, announcements with any name and size, data, closes) reach the chat and the
// file transfer. After every frame: nothing outside the working directory was created or changed, at
// most three download files are open, and what the engine holds stays bounded.
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "fast/frame_codec.h"
#include "fast/messages.h"
#include "fast/stream_piece.h"
#include "fuzz/packet_records.h"
#include "fuzz/watched_run.h"
#include "session/fast_end.h"
#include "session/session.h"
#include "tests/support/fake_window.h"
#include "tests/support/loopback_link.h"

namespace {

constexpr char kTarget[] = "fast_program_fuzz";
// Notifications and timers handled after each frame: the frame, the engine's wakes and its answers.
constexpr int kStepsAFrame = 16;
// Two streams' worth of early pieces and a message being read, with room to spare.
constexpr std::size_t kHeldLimit = 1 << 20;

// The program's end is cable end a; the fuzzer plays the peer on end b.
struct FastProgramEnd {
  explicit FastProgramEnd(PosixFileAccess& files)
      : session(cable.a(), window, window, files, cable.timers(), SessionOptions{.fastMode = true}) {
    cable.a().SetEvents(&session);
    // Loopback ends always open.
    static_cast<void>(cable.b().Open());
    static_cast<void>(session.OnLoad());
    cable.b().Write("A");  // heard from the peer: the program's next idle answer is its offer
    Steps();
    cable.b().Write("ZK120199");
    Steps();
    if (session.fast() == nullptr) Fail(kTarget, "the accepted offer did not switch", 0);
  }
  // Data frames of the peer, in order: one sequence space, and an offset in each channel's stream.
  void SendPiece(Channel channel, std::string_view bytes) {
    std::uint32_t& offset = offsets[static_cast<std::size_t>(channel)];
    FrameHeader header{.hasData = true, .channel = channel, .seq = nextSeq++};
    std::string frame;
    EncodeFrame(header, EncodePiece(offset, bytes), frame);
    offset += static_cast<std::uint32_t>(bytes.size());
    cable.b().Write(frame);
    Steps();
  }
  void Steps() {
    for (int step = 0; step < kStepsAFrame; ++step) cable.Pump();
    cable.b().ReadAll();
  }
  LoopbackCable cable;
  FakeWindow window;
  Session session;
  std::uint8_t nextSeq = 0;
  std::array<std::uint32_t, 2> offsets{};
};

}  // namespace

// Each record: its first character chooses the channel (low bit), the rest is the stream's next piece.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static WatchedRun run;
  run.folders.ClearWork();
  {
    FastProgramEnd end(run.files);
    const std::vector<std::string> records = SplitRecords(std::span(data, size));
    for (std::size_t i = 0; i < records.size() && !end.window.ended; ++i) {
      if (records[i].size() < 2) continue;
      const Channel channel = (records[i][0] & 1) != 0 ? kTransferChannel : kChatChannel;
      end.SendPiece(channel, std::string_view(records[i]).substr(1));
      CheckFolders(kTarget, run, i);
      if (end.session.fast()->session().heldBytes() > kHeldLimit) Fail(kTarget, "the engine holds too much", i);
    }
  }
  // The session has ended with the cable: no download file may stay open.
  if (run.folders.FilesOpenInWork() != 0) Fail(kTarget, "download files left open at the end", SIZE_MAX);
  return 0;
}
