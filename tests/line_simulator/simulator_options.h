#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "tests/line_simulator/line_settings.h"

// What the simulator's command line asks for.
struct SimulatorOptions {
  enum class Action { Run, ShowHelp, Refuse };
  Action action = Action::Run;
  std::string linkA;  // the symbolic link made to end A's device
  std::string linkB;
  LineSettings line;
  std::optional<std::uint64_t> seed;  // none: a fresh one each run
  std::string tracePath;  // empty: no trace
  std::string refusal;  // why the command line was refused, when it was
};

SimulatorOptions ParseSimulatorOptions(int argc, char** argv);

std::string SimulatorHelp(const std::string& program);
