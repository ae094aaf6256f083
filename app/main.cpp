// seriaktar: the window, the link the command line names, and the event loop that drives both.
#include <QApplication>
#include <QIcon>
#include <cstdlib>
#include <iostream>
#include <vector>

#include "app/link_choice.h"
#include "app/link_driver.h"
#include "app/load_or_report.h"
#include "app/options.h"
#include "app/qt_turkish.h"
#include "app/termination_signals.h"
#include "files/posix_file_access.h"
#include "session/session.h"
#include "ui/form1.h"
#include "ui/qt_timers.h"
#include "ui/qt_toolkit.h"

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

  const std::unique_ptr<PolledLink> link = MakeLink(options);
  Form1 form;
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
  const TerminationSignals endOnSignal([&](int signal) {
    session.Shutdown();
    link->Close();
    std::_Exit(kSignalBase + signal);
  });

  if (!LoadOrReport(form, toolkit)) return kPortFailed;
  form.show();
  const int status = QApplication::exec();
  session.Shutdown();
  link->Close();
  return status;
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
      std::cerr << "seriaktar: " << options.refusal << "\nAyrıntılar için: " << argv[0] << " --help\n";
      return kBadCommandLine;
    case Options::Action::Run:
      break;
  }
  return RunWindow(argv[0], options);
}
