// What two idle programs cost, and how soon a message leaves an idle line, on a 57600-baud virtual
// cable. First two headless instances sit idle for 10 s and each one's processor time is read; then
// a message is entered at an end built here (the program's own session, on Qt's event loop) whose
// peer is a running instance, 40 times at random moments of the idle exchange, and the time from
// Enter to the write of the message's first packet is taken.
// Usage: idle_bench [SECONDS [OTHER_PROGRAM]]   (default 10)
// With OTHER_PROGRAM (another build of seriaktar), a pair of it idles beside the pair of this build,
// on a cable of its own, over the same seconds: the ratio of the two is what the machine's noise
// leaves alone.
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <thread>
#include <vector>

#include "app/link_driver.h"
#include "serial/virtual_cable.h"
#include "session/session.h"
#include "tests/faults/program_process.h"
#include "tests/support/fake_window.h"
#include "tests/support/no_files.h"
#include "tests/support/temporary_folder.h"
#include "ui/qt_timers.h"

namespace {

using Clock = std::chrono::steady_clock;

// Two instances of one program joined by a cable of their own, in a folder of their own.
struct IdlePair {
  IdlePair(const std::string& program, const std::vector<std::string>& options)
      : work("seriaktar-idle"),
        first(program, options, work.path().string()),
        second(program, options, work.path().string()) {}
  double CpuSeconds() const { return first.CpuSeconds() + second.CpuSeconds(); }

  TemporaryFolder work;
  ProgramProcess first, second;
};

void MeasureIdleProcessorTime(int seconds, const char* otherProgram) {
  // The legacy exchange's idle, this build's own two ends (they switch to the fast mode), and the
  // other build's legacy idle.
  const std::string cable = "bos-" + std::to_string(getpid());
  std::vector<std::unique_ptr<IdlePair>> pairs;
  pairs.push_back(std::make_unique<IdlePair>(SERIAKTAR_PROGRAM,
                                             std::vector<std::string>{"--virtual-cable", cable, "--legacy"}));
  pairs.push_back(std::make_unique<IdlePair>(SERIAKTAR_PROGRAM,
                                             std::vector<std::string>{"--virtual-cable", cable + "-hizli"}));
  if (otherProgram != nullptr) {
    pairs.push_back(std::make_unique<IdlePair>(otherProgram,
                                               std::vector<std::string>{"--virtual-cable", cable + "-diger"}));
  }
  std::this_thread::sleep_for(std::chrono::seconds(3));  // joined, and idle for longer than a second
  std::vector<double> used;
  for (const auto& pair : pairs) used.push_back(-pair->CpuSeconds());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  for (std::size_t at = 0; at < pairs.size(); ++at) used[at] += pairs[at]->CpuSeconds();
  const auto percentPerEnd = [&](double cpu) { return 100 * cpu / 2 / seconds; };
  std::printf("idle for %d s at 57600 baud, --legacy: %.2f %% of a core for each end\n", seconds,
              percentPerEnd(used[0]));
  std::printf("idle in the fast mode: %.2f %% of a core for each end\n", percentPerEnd(used[1]));
  if (otherProgram == nullptr) return;
  std::printf("%s beside them: %.2f %% of a core for each end; --legacy uses %.2f of its time\n", otherProgram,
              percentPerEnd(used[2]), used[0] / used[2]);
}

// The cable, with the moment of each write of a message chunk noted.
class WatchedCable final : public SerialLink, private SerialLinkEvents {
 public:
  explicit WatchedCable(const std::string& name) : cable_({.name = name}) { cable_.SetEvents(this); }
  Result<void> Open() override { return cable_.Open(); }
  void Write(std::string_view packet) override {
    if (!packet.empty() && packet.front() == '2' && !chunkWritten) chunkWritten = Clock::now();
    cable_.Write(packet);
  }
  std::string ReadAll() override { return cable_.ReadAll(); }
  bool CtsHigh() const override { return cable_.CtsHigh(); }
  VirtualCable& cable() { return cable_; }
  std::optional<Clock::time_point> chunkWritten;

 private:
  void OnDataReceived() override { NotifyDataReceived(); }
  void OnCtsChanged() override { NotifyCtsChanged(); }
  VirtualCable cable_;
};

void MeasureEnterToFirstPacket(int& argc, char** argv) {
  QCoreApplication app(argc, argv);  // keeps a reference to argc: main's own
  const TemporaryFolder work("seriaktar-enter");
  const std::string name = "enter-" + std::to_string(getpid());
  ProgramProcess peer(SERIAKTAR_PROGRAM, {"--virtual-cable", name}, work.path().string());
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  WatchedCable link(name);
  FakeWindow window;
  NoFiles files;
  QtTimers timers;
  Session session(link, window, window, files, timers);
  link.SetEvents(&session);
  const LinkDriver driver(link.cable());
  if (!session.OnLoad()) throw std::runtime_error("the cable did not open");
  window.nickBox = "olcum";
  session.OnNickKeyDown(kKeyEnter);

  std::vector<double> millis;
  Clock::time_point enteredAt;
  std::mt19937 random(20261222);
  std::function<void()> enterNext = [&] {
    if (link.chunkWritten) {
      millis.push_back(std::chrono::duration<double, std::milli>(*link.chunkWritten - enteredAt).count());
    }
    if (millis.size() == 40) return QCoreApplication::quit();
    link.chunkWritten.reset();
    window.messageBox = "merhaba";
    enteredAt = Clock::now();
    session.OnMessageKeyDown(kKeyEnter);
    // Idle again for longer than a second, then at a random moment of the idle exchange.
    QTimer::singleShot(1200 + static_cast<int>(random() % 40), enterNext);
  };
  QTimer::singleShot(1500, enterNext);
  QCoreApplication::exec();
  std::sort(millis.begin(), millis.end());
  std::printf("Enter to the message's first packet, idle line, %zu times: median %.2f ms, worst %.2f ms\n",
              millis.size(), millis[millis.size() / 2], millis.back());
  session.Shutdown();
}

}  // namespace

int main(int argc, char** argv) {
  MeasureIdleProcessorTime(argc > 1 ? std::atoi(argv[1]) : 10, argc > 2 ? argv[2] : nullptr);
  MeasureEnterToFirstPacket(argc, argv);
  return 0;
}
