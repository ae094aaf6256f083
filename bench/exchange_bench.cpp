// Turns per second of two exchanges joined in memory, with a chat message always in flight: the cost
// of the exchange itself, apart from any serial line.
#include <benchmark/benchmark.h>

#include "exchange/exchange.h"
#include "exchange/exchange_hooks.h"
#include "exchange/exchange_state.h"
#include "tests/support/loopback_link.h"

namespace {

struct End final : SerialLinkEvents, ChatHooks, TransferHooks {
  explicit End(LoopbackEnd& l) : link(l) { link.SetEvents(this); }
  void OnDataReceived() override { exchange.HandleReceive(); }
  void OnCtsChanged() override {}
  void LogPeerMessage(const std::string& message) override { received += message.size(); }
  LoopbackEnd& link;
  ExchangeState state;
  Exchange exchange{state, link, *this, *this, link.timers()};
  std::size_t received = 0;
};

void BM_TurnWithTextInFlight(benchmark::State& bench) {
  LoopbackCable cable;
  End a{cable.a()}, b{cable.b()};
  // Loopback ends always open.
  static_cast<void>(cable.a().Open());
  static_cast<void>(cable.b().Open());
  cable.PumpAll(2);
  WriteIdle(cable.a());
  const std::string message(700, 'm');
  for (auto _ : bench) {
    if (!a.state.msgStream.sending) StartStream(a.state.msgStream, message);
    cable.Pump();
  }
  bench.SetItemsProcessed(static_cast<std::int64_t>(bench.iterations()));
  bench.counters["chars_received"] = static_cast<double>(b.received);
}
BENCHMARK(BM_TurnWithTextInFlight);

}  // namespace

BENCHMARK_MAIN();
