#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "tests/faults/program_process.h"
#include "tests/support/temporary_folder.h"

// The line simulator (tests/line_simulator) between the links "a" and "b" in a folder of its own,
// its stdout and stderr kept there in files.
class SimulatorProcess {
 public:
  // `options` go to the simulator's command line as they are, after the links.
  SimulatorProcess(const std::string& program, const std::string& options);

  std::filesystem::path Link(char end) const { return folder_.path() / std::string(1, end); }
  // Waits until it has made both devices; false when it does not within a few seconds.
  bool AwaitReady();
  // Waits up to `patience` for it to end by itself; its exit status, or -1.
  int AwaitEnd(std::chrono::milliseconds patience);
  int Terminate() { return process_.Terminate().exitStatus; }
  // Its error output: the closing statistics of each direction among it.
  std::string Errors() const;

 private:
  TemporaryFolder folder_;
  ProgramProcess process_;
};
