#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "tests/line_simulator/line_fault.h"
#include "tests/line_simulator/line_settings.h"

// What the simulator's command line asks for.
struct SimulatorOptions {
  enum class Action { Run, ShowHelp, Refuse };
  Action action = Action::Run;
  std::string linkA;  // the symbolic link made to end A's device
  std::string linkB;
  std::string aliasA;  // empty: none; else a second link to end A's device, made again with it
  std::string aliasB;
  LineSettings line;
  std::optional<std::uint64_t> seed;  // none: a fresh one each run
  std::string tracePath;  // empty: no trace
  std::string controlPath;  // empty: no control FIFO
  bool reopen = false;  // an end whose program closes its device waits for the next program
  std::vector<ScheduledFault> faults;  // in the order of their points
  std::string refusal;  // why the command line was refused, when it was
};

SimulatorOptions ParseSimulatorOptions(int argc, char** argv);

std::string SimulatorHelp(const std::string& program);
