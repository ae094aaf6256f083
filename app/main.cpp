// seriaktar: the window, the link the command line names or the user chooses, and the event loop that
// drives both.
#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <functional>
#include <iostream>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/app_texts.h"
#include "app/chosen_port.h"
#include "app/farewell.h"
#include "app/link_choice.h"
#include "app/link_driver.h"
#include "app/load_or_report.h"
#include "app/options.h"
#include "app/port_return.h"
#include "app/qt_turkish.h"
#include "app/remembered_settings.h"
#include "app/termination_signals.h"
#include "files/posix_file_access.h"
#include "serial/termios_link.h"
#include "session/session.h"
#include "ui/form1.h"
#include "ui/qt_timers.h"
#include "ui/qt_toolkit.h"
#include "ui/system_port_list.h"

namespace {

constexpr int kPortFailed = 1;
constexpr int kBadCommandLine = 2;
constexpr int kSignalBase = 128;

// Qt takes the program's name and what followed "--".
std::vector<char*> ToolkitArguments(char* program, Options& options) {
  std::vector<char*> arguments{program};
  for (std::string& argument : options.toolkitArguments) arguments.push_back(argument.data());
  arguments.push_back(nullptr);
  return arguments;
}

// A serial port that goes away is opened again when it comes back; the session then calls its peer.
struct ReturningPort {
  ReturningPort(TermiosLink& port, const std::string& device, Session& session)
      : watch(ports, device,
              {.gone = [&port] { return port.hungUp(); },
               .reopen = [&port](const std::string& node) { return static_cast<bool>(port.Reopen(node)); }},
              [&session] { session.OnCtsChanged(); }) {}

  SystemPortList ports;
  PortReturn watch;
};

// A virtual cable does not go away.
std::unique_ptr<ReturningPort> WatchForReturn(PolledLink& link, const std::string& device, Session& session) {
  auto* port = dynamic_cast<TermiosLink*>(&link);
  return port == nullptr ? nullptr : std::make_unique<ReturningPort>(*port, device, session);
}

// What one run of the window came to: its exit status, or why the port it was given did not open
// (nothing was shown then, and the user may choose another).
struct Outcome {
  int status = EXIT_SUCCESS;
  std::optional<std::string> portFailure;
};

// The window and its session on the link of `choice`, until the program ends. `opened` runs once the
// link is open.
Outcome RunSession(const PortChoice& choice, Options& options, RememberedSettings& remembered,
                   const std::function<void()>& opened) {
  UseChoice(choice, options);
  const std::unique_ptr<PolledLink> link = MakeLink(options);
  Form1 form;
  form.OfferNickname(remembered.Nickname());
  form.SetNicknameKeeper([&remembered](const QString& nickname) { remembered.KeepNickname(nickname); });
  form.SetDesktopNotifications(choice.desktopNotifications);
  // The port is closed before the process ends, so the lock file goes and RTS drops at once.
  QtToolkit toolkit(form, QtToolkit::RunModal, [&link] {
    link->Close();
    QtToolkit::EndNow();
  });
  PosixFileAccess files;
  QtTimers timers;
  SessionOptions sessionOptions = SessionOptionsFor(options);
  sessionOptions.lineRates = link.get();
  Session session(*link, form, toolkit, files, timers, sessionOptions);
  form.SetHandlers(&session);
  link->SetEvents(&session);
  const LinkDriver driver(*link);
  bool leaving = false;  // a second signal while the farewell waits ends at once
  const TerminationSignals endOnSignal([&](int signal) {
    if (!std::exchange(leaving, true)) {
      form.hide();
      SayFarewellAndWait(session);
    }
    session.Shutdown();
    link->Close();
    std::_Exit(kSignalBase + signal);
  });

  // A virtual cable is the developer's; a serial port that does not open is the user's to change.
  if (options.cableName.empty()) {
    std::optional<std::string> failure = LoadOrFailure(form, *link);
    if (failure) return {.status = kPortFailed, .portFailure = std::move(failure)};
  } else if (!LoadOrReport(form, *link, toolkit)) {
    return {.status = kPortFailed, .portFailure = std::nullopt};
  }
  opened();
  const std::unique_ptr<ReturningPort> portReturn = WatchForReturn(*link, options.port, session);
  form.show();
  const int status = QApplication::exec();
  SayFarewellAndWait(session);
  session.Shutdown();
  link->Close();
  return {.status = status, .portFailure = std::nullopt};
}

int RunWindow(char* program, Options& options) {
  std::vector<char*> qtArguments = ToolkitArguments(program, options);
  int qtCount = static_cast<int>(qtArguments.size()) - 1;
  QApplication app(qtCount, qtArguments.data());
  QApplication::setApplicationName(QStringLiteral("SeriAktar"));
  // Ties the window to its installed menu entry and icon, so the desktop shows them for it.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.seriaktar.seriaktar"));
  QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("seriaktar")));
  QtTurkishTranslators qtTurkish;
  InstallQtTurkish(qtTurkish);

  RememberedSettings remembered;
  PortChoice choice = CommandLineChoice(options, remembered);
  bool chosen = false;
  if (options.choosePort) {
    const std::optional<PortChoice> asked = AskForPort(remembered.LastChoice().value_or(choice), {});
    if (!asked) return EXIT_SUCCESS;
    choice = *asked;
    chosen = true;
  }
  // A choice is remembered once its port has opened, so that the next start offers one that worked.
  for (;;) {
    const Outcome outcome = RunSession(choice, options, remembered, [&] {
      if (chosen) remembered.KeepChoice(choice);
    });
    if (!outcome.portFailure) return outcome.status;
    const std::optional<PortChoice> asked = AskForPort(choice, QString::fromStdString(*outcome.portFailure));
    if (!asked) return outcome.status;
    choice = *asked;
    chosen = true;
  }
}

}  // namespace

int main(int argc, char** argv) {
  Options options = ParseOptions(argc, argv);
  switch (options.action) {
    case Options::Action::ShowHelp:
      std::cout << HelpText(argv[0]);
      return EXIT_SUCCESS;
    case Options::Action::ShowVersion:
      std::cout << VersionText();
      return EXIT_SUCCESS;
    case Options::Action::Refuse:
      std::cerr << RefusalMessage(options.refusal, argv[0]);
      return kBadCommandLine;
    case Options::Action::Run:
      break;
  }
  return RunWindow(argv[0], options);
}
