/*
 * The signal handler writes the signal's number as one byte into a pipe, and the notifier on the
 * read end passes it to the callback from the event loop.
 */
#include "app/termination_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

constexpr int kHandled[] = {SIGTERM, SIGINT, SIGHUP};

int selfPipe[2] = {-1, -1};

void WriteToPipe(int signal) {
  // The interrupted code may still need its errno, which write can change.
  const int saved = errno;
  const char number = static_cast<char>(signal);
  [[maybe_unused]] const auto written = write(selfPipe[1], &number, 1);
  errno = saved;
}

int OpenSelfPipe() {
  // Opened once, then reused; O_NONBLOCK keeps a full pipe from blocking the handler.
  if (selfPipe[0] < 0 && pipe2(selfPipe, O_NONBLOCK | O_CLOEXEC) != 0) return -1;
  return selfPipe[0];
}

void Install(void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kHandled) sigaction(signal, &action, nullptr);
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void(int)> onSignal)
    : onSignal_(std::move(onSignal)), notifier_(OpenSelfPipe(), QSocketNotifier::Read) {
  connect(&notifier_, &QSocketNotifier::activated, this, [this] {
    char number = 0;
    if (read(selfPipe[0], &number, 1) == 1) onSignal_(number);
  });
  // Comes last because the handler writes to the pipe opened in the initializer list.
  Install(WriteToPipe);
}

TerminationSignals::~TerminationSignals() { Install(SIG_DFL); }
