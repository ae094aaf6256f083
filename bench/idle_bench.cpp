// What two idle programs cost, and how soon a message leaves an idle line, on a 57600-baud virtual
// cable. First two headless instances sit idle for 10 s and each one's processor time is read; then
// a message is entered at an end built here (the program's own session, on Qt's event loop) whose
// peer is a running instance, 40 times at random moments of the idle exchange, and the time from
// Enter to the write of the message's first packet is taken.
// Usage: idle_bench [SECONDS]   (default 10)
#include <unistd.h>

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <random>
#include <thread>
#include <vector>

#include "app/link_driver.h"
#include "link/session.h"
#include "link/virtual_cable.h"
#include "tests/faults/program_process.h"
#include "tests/support/fake_window.h"
#include "tests/support/no_files.h"
#include "tests/support/temporary_folder.h"
#include "ui/qt_timers.h"

namespace {

using Clock = std::chrono::steady_clock;

void MeasureIdleProcessorTime(int seconds) {
  const TemporaryFolder work("seriaktar-idle");
  const std::string cable = "bos-" + std::to_string(getpid());
  ProgramProcess first(SERIAKTAR_PROGRAM, {"--virtual-cable", cable}, work.path().string());
  ProgramProcess second(SERIAKTAR_PROGRAM, {"--virtual-cable", cable}, work.path().string());
  std::this_thread::sleep_for(std::chrono::seconds(3));  // joined, and idle for longer than a second
  const double before[2] = {first.CpuSeconds(), second.CpuSeconds()};
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double used[2] = {first.CpuSeconds() - before[0], second.CpuSeconds() - before[1]};
  std::printf("idle for %d s at 57600 baud: %.2f %% and %.2f %% of a core\n", seconds, 100 * used[0] / seconds,
              100 * used[1] / seconds);
}

// The cable, with the moment of each write of a message chunk noted.
class WatchedCable final : public SerialLink, private SerialLinkEvents {
 public:
  explicit WatchedCable(const std::string& name) : cable_({.name = name}) { cable_.SetEvents(this); }
  void Open() override { cable_.Open(); }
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
  session.OnLoad();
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
  MeasureIdleProcessorTime(argc > 1 ? std::atoi(argv[1]) : 10);
  MeasureEnterToFirstPacket(argc, argv);
  return 0;
}
