#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

// SIGTERM, SIGINT and SIGHUP, turned into a call on the event loop's thread, where the program can
// end in order: a signal handler itself may do next to nothing.
class TerminationSignals final : public QObject {
  Q_OBJECT

 public:
  explicit TerminationSignals(std::function<void(int signal)> onSignal);
  ~TerminationSignals() override;

 private:
  std::function<void(int)> onSignal_;
  QSocketNotifier notifier_;
};
