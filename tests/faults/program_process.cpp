/*
 * Starts the program with fork and exec and follows it through /proc and waitpid. Running, Wait
 * and Terminate all collect its ending through Reap, which records it once. From then on they
 * neither wait for nor signal the pid, which the system may have given to another process.
 */
#include "tests/faults/program_process.h"

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <system_error>

ProgramProcess::ProgramProcess(const std::string& program, const std::vector<std::string>& arguments,
                               const std::string& workingDirectory, const std::string& display) {
  std::vector<std::string> argv{program};
  argv.insert(argv.end(), arguments.begin(), arguments.end());
  std::vector<char*> pointers;
  // The pointers lead into the strings of `argv`, which must stay unchanged until execv; the null
  // ends the list.
  for (std::string& argument : argv) pointers.push_back(argument.data());
  pointers.push_back(nullptr);

  pid_ = fork();
  if (pid_ < 0) throw std::system_error(errno, std::generic_category(), "fork");
  if (pid_ == 0) {
    // A child that cannot enter the folder ends with 126, one that cannot start the program with
    // 127, and the parent sees either as the exit status. _exit skips the exit handlers and
    // buffers copied from the parent.
    if (chdir(workingDirectory.c_str()) != 0) _exit(126);
    if (display.empty()) {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else {
      unsetenv("QT_QPA_PLATFORM");
      setenv("DISPLAY", display.c_str(), 1);
    }
    execv(pointers[0], pointers.data());
    _exit(127);
  }
}

ProgramProcess::~ProgramProcess() {
  if (!ended_) Terminate();
}

long ProgramProcess::StatusKiB(const std::string& key) const {
  std::ifstream status("/proc/" + std::to_string(pid_) + "/status");
  std::string word;
  long value = 0;
  // Goes word by word: for "VmRSS: 5120 kB" the key matches and 5120 is returned. Without such an
  // entry the result is 0.
  while (status >> word) {
    if (word == key && status >> value) return value;
  }
  return 0;
}

double ProgramProcess::CpuSeconds() const {
  std::ifstream stat("/proc/" + std::to_string(pid_) + "/stat");
  std::string line;
  std::getline(stat, line);
  // Fields after the name, which is in parentheses and may hold spaces: utime and stime are the
  // 12th and 13th of them.
  std::istringstream fields(line.substr(line.rfind(')') + 2));
  std::string field;
  double ticks = 0;
  for (int index = 1; index <= 13 && fields >> field; ++index) {
    if (index >= 12) ticks += std::stod(field);
  }
  // At 100 ticks a second, 150 ticks make 1.5 s.
  return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

void ProgramProcess::Reap(int options) {
  int status = 0;
  pid_t got = 0;
  do {
    got = waitpid(pid_, &status, options);
  } while (got < 0 && errno == EINTR);
  // With WNOHANG, waitpid gives 0 while the child runs, so nothing is recorded yet.
  if (got != pid_) return;
  ended_ = true;
  ending_.exitStatus = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  ending_.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

bool ProgramProcess::Running() {
  if (!ended_) Reap(WNOHANG);
  return !ended_;
}

ProgramProcess::Ending ProgramProcess::Wait() {
  if (!ended_) Reap(0);
  return ending_;
}

ProgramProcess::Ending ProgramProcess::Terminate() {
  if (!ended_) kill(pid_, SIGTERM);
  return Wait();
}
