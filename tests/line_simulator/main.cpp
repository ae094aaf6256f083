// line_simulator: two pseudo-terminals joined as a paced, damaged UART null-modem line, for running
// two programs against each other as on a real cable. See --help.
#include <cstdio>
#include <iostream>
#include <random>
#include <stdexcept>

#include "tests/line_simulator/null_modem_line.h"
#include "tests/line_simulator/simulator_options.h"
#include "tests/line_simulator/stop_signals.h"

namespace {

std::uint64_t FreshSeed() {
  std::random_device device;
  return (std::uint64_t{device()} << 32) | device();
}

}  // namespace

int main(int argc, char** argv) {
  const SimulatorOptions options = ParseSimulatorOptions(argc, argv);
  if (options.action == SimulatorOptions::Action::ShowHelp) {
    std::cout << SimulatorHelp(argv[0]);
    return 0;
  }
  if (options.action == SimulatorOptions::Action::Refuse) {
    std::cerr << "line_simulator: " << options.refusal << "\nTry '" << argv[0] << " --help'.\n";
    return 2;
  }
  const std::uint64_t seed = options.seed.value_or(FreshSeed());
  std::cerr << "line_simulator: seed " << seed << std::endl;
  const StopSignals stop;
  try {
    NullModemLine line(options, seed);
    std::cout << "ready" << std::endl;
    line.Run(stop);
    std::cerr << line.Statistics() << std::flush;
  } catch (const std::runtime_error& failure) {
    std::cerr << "line_simulator: " << failure.what() << '\n';
    return 1;
  }
  return 0;
}
