/*
 * Starts Xvfb in a child process and learns over a pipe which display it took. When pipe, fork or
 * exec fails the display stays empty, and Run then returns false without starting a command. The
 * destructor ends and reaps the child.
 */
#include "tests/faults/x_server.h"

#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "posix/unique_fd.h"

namespace {
constexpr int kStartPatienceMs = 10'000;
}

XServer::XServer() {
  int ends[2];
  if (pipe(ends) != 0) return;
  UniqueFd readEnd(ends[0]), writeEnd(ends[1]);
  pid_ = fork();
  if (pid_ == 0) {
    const std::string fd = std::to_string(writeEnd.get());
    execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-screen", "0", "1024x768x24",
           static_cast<char*>(nullptr));
    _exit(127);
  }
  // With the parent's write end still open, read would not meet the end when the child dies early.
  writeEnd.Reset();
  // Xvfb writes the display's number and a newline once it accepts clients.
  std::string number;
  pollfd readable{.fd = readEnd.get(), .events = POLLIN, .revents = 0};
  char c = 0;
  while (poll(&readable, 1, kStartPatienceMs) > 0 && read(readEnd.get(), &c, 1) == 1 && c != '\n') number += c;
  if (!number.empty()) display_ = ":" + number;
}

XServer::~XServer() {
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  waitpid(pid_, nullptr, 0);
}

bool XServer::Run(const std::string& command) const {
  return !display_.empty() && std::system(("DISPLAY=" + display_ + " " + command).c_str()) == 0;
}
