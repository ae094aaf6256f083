// The log's append cost does not grow with the log: a thousand lines appended to a log of 99,000
// lines cost what the first thousand did. The window is shown on the chat screen and repainted
// after each thousand, as it would be on screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <memory>
#include <string>

#include "ui/form1.h"

namespace {

constexpr int kBatch = 1000;

void AppendLines(Form1& form, int count) {
  for (int i = 0; i < count; ++i) {
    form.LogAppend("[DEBUG] [SLOT1] [Dosya alınıyor] satır " + std::to_string(i));
  }
  QApplication::processEvents();
}

void BM_LogAppendThousand(benchmark::State& state) {
  const int alreadyLogged = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    auto form = std::make_unique<Form1>();
    form->ShowChatScreen();
    form->show();
    for (int done = 0; done < alreadyLogged; done += kBatch) AppendLines(*form, kBatch);
    state.ResumeTiming();
    AppendLines(*form, kBatch);
    state.PauseTiming();
    form.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kBatch);
}
BENCHMARK(BM_LogAppendThousand)
    ->ArgName("already_logged")
    ->Arg(0)
    ->Arg(99'000)
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
