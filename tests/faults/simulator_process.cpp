/*
 * Runs the simulator through a shell in a temporary folder and follows it by polling. Its links
 * and both output files have relative names, so they land in that folder. Readiness is read from
 * the output file, the end from the process itself.
 */
#include "tests/faults/simulator_process.h"

#include <fstream>
#include <sstream>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

std::string FileText(const std::filesystem::path& path) {
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

// exec puts the simulator in the shell's place, so signals and the exit status are its own.
SimulatorProcess::SimulatorProcess(const std::string& program, const std::string& options)
    : folder_("line-simulator"),
      process_("/bin/sh", {"-c", "exec '" + program + "' --link-a a --link-b b " + options + " >out 2>err"},
               folder_.path().string()) {}

bool SimulatorProcess::AwaitReady() {
  for (const auto until = Clock::now() + 10s; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
    if (FileText(folder_.path() / "out") == "ready\n") return true;
  }
  return false;
}

int SimulatorProcess::AwaitEnd(std::chrono::milliseconds patience) {
  for (const auto until = Clock::now() + patience; Clock::now() < until; std::this_thread::sleep_for(10ms)) {
    if (!process_.Running()) return process_.Wait().exitStatus;
  }
  return -1;
}

std::string SimulatorProcess::Errors() const { return FileText(folder_.path() / "err"); }
