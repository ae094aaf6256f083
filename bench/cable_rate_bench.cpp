// The virtual cable's line rate and its idle exchange, measured on the real clock.
#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "serial/virtual_cable.h"

namespace {

std::string BenchDirectory() {
  return (std::filesystem::temp_directory_path() / ("seriaktar-bench-" + std::to_string(getpid()))).string();
}

// Counts the bytes an end receives and, when asked, answers every packet with one "A".
class Counter final : public SerialLinkEvents {
 public:
  Counter(VirtualCable& cable, bool answer) : cable_(cable), answer_(answer) { cable_.SetEvents(this); }
  void OnDataReceived() override {
    bytes += cable_.ReadAll().size();
    ++packets;
    if (answer_) cable_.Write("A");
  }
  void OnCtsChanged() override {}
  std::size_t bytes = 0;
  std::size_t packets = 0;

 private:
  VirtualCable& cable_;
  bool answer_;
};

struct Pair {
  explicit Pair(int baud)
      : a({.name = "bench", .baud = baud, .directory = BenchDirectory()}),
        b({.name = "bench", .baud = baud, .directory = BenchDirectory()}) {
    if (!a.Open() || !b.Open()) throw std::runtime_error("the bench cable did not open");
    while (!a.CtsHigh()) a.DispatchWithin(10);
  }
  ~Pair() {
    a.Close();
    b.Close();
    std::filesystem::remove_all(BenchDirectory());
  }
  // Waits for either end, as two processes would each wait for their own.
  void Pump() {
    pollfd ends[2] = {{a.readyDescriptor(), POLLIN, 0}, {b.readyDescriptor(), POLLIN, 0}};
    poll(ends, 2, 10);
    a.Dispatch();
    b.Dispatch();
  }
  VirtualCable a;
  VirtualCable b;
};

// A second of 8-character packets written back to back: the rate at which they arrive.
void BM_CableLineRate(benchmark::State& state) {
  const int baud = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Pair pair(baud);
    Counter receiver(pair.b, false);
    const std::size_t total = static_cast<std::size_t>(baud) / 10;
    const auto start = std::chrono::steady_clock::now();
    for (std::size_t sent = 0; sent < total; sent += 8) pair.a.Write("2Merhaba");
    while (receiver.bytes < total) pair.Pump();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double measured = static_cast<double>(receiver.bytes) * 10 / seconds;
    state.counters["baud"] = measured;
    state.counters["off_pct"] = (measured - baud) * 100.0 / baud;
  }
}
BENCHMARK(BM_CableLineRate)->Arg(57600)->Arg(9600)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// Two ends bouncing the idle packet for a second, as two idle windows do.
void BM_CableIdleExchange(benchmark::State& state) {
  const int baud = static_cast<int>(state.range(0));
  for (auto _ : state) {
    Pair pair(baud);
    Counter a(pair.a, true);
    Counter b(pair.b, true);
    pair.a.Write("A");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
    while (std::chrono::steady_clock::now() < end) pair.Pump();
    state.counters["turns_per_s"] = static_cast<double>(a.packets + b.packets);
  }
}
BENCHMARK(BM_CableIdleExchange)->Arg(57600)->Arg(0)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
