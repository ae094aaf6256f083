// How soon a chat message crosses while files move both ways. Two windows of the program, each with
// the program's own session on the serial port it opens for --port, sit on the two ends of the line
// simulator at 57600 baud, in one process on the offscreen platform. Each sends three files through
// Browse, so that all six slots are busy; then a message is typed every second, by turns in one
// window and the other, and the time from its Enter to its line in the other window's log is taken
// on a steady clock.
// Usage: chat_latency_bench [MESSAGES [FILE_BYTES]] [-- PROGRAM_OPTION...]   (default 10, 262144)
// The PROGRAM_OPTIONs go to both windows as on the program's command line, e.g. "-- --legacy".
// Prints each message's time, then the median and the worst; exits 1 when a message did not arrive
// within 5 s.
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/link_choice.h"
#include "app/link_driver.h"
#include "app/options.h"
#include "files/posix_file_access.h"
#include "session/session.h"
#include "tests/faults/program_process.h"
#include "tests/support/temporary_folder.h"
#include "tests/ui/form_probe.h"
#include "ui/form1.h"
#include "ui/qt_timers.h"
#include "ui/qt_toolkit.h"

namespace {

using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::duration<double, std::milli>;

constexpr int kFilesEachWay = 3;
constexpr auto kMessageEvery = std::chrono::seconds(1);
constexpr auto kGiveUp = std::chrono::seconds(5);

// The options a window gets: its port and those of the bench's command line after "--".
Options WindowOptions(const std::filesystem::path& port, const std::vector<std::string>& extra) {
  std::vector<std::string> words{"seriaktar", "--port", port.string()};
  words.insert(words.end(), extra.begin(), extra.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  return ParseOptions(static_cast<int>(argv.size()), argv.data());
}

// One program end, wired as the program wires itself, whose dialogs the bench answers: the
// open-file dialog selects the next queued path, a message box is printed and closed with OK.
struct BenchWindow {
  BenchWindow(const Options& options, const std::filesystem::path& folder)
      : link(MakeLink(options)), files(folder.string()), session(*link, form, toolkit, files, timers, SessionOptionsFor(options)) {
    form.SetHandlers(&session);
    link->SetEvents(&session);
  }
  int Answer(QDialog& dialog) {
    if (auto* chooser = dynamic_cast<QFileDialog*>(&dialog)) {
      chooser->selectFile(QString::fromStdString(paths.front()));
      paths.pop_front();
      return QDialog::Accepted;
    }
    std::fprintf(stderr, "chat_latency_bench: kutu: %s\n", qPrintable(dynamic_cast<QMessageBox&>(dialog).text()));
    return QMessageBox::Ok;
  }
  void ClickBrowse(const std::filesystem::path& path) {
    paths.push_back(path.string());
    QTest::mouseClick(&ControlNamed<QPushButton>(form, "btnGozat"), Qt::LeftButton);
  }
  void TypeLine(const char* box, const QString& text) {
    auto& control = ControlNamed<QLineEdit>(form, box);
    TypeInto(control, text);
    QTest::keyClick(&control, Qt::Key_Return);
  }
  bool AllBarsShown() const {
    for (int bar = 1; bar <= 6; ++bar) {
      if (!form.Bar(bar).isVisibleTo(&form)) return false;
    }
    return true;
  }
  void End() {
    session.Shutdown();
    link->Close();
  }

  std::unique_ptr<PolledLink> link;
  std::deque<std::string> paths;
  Form1 form;
  // The peer's end is the bench's own doing; the process goes on to report.
  QtToolkit toolkit{form, [this](QDialog& dialog) { return Answer(dialog); }, [] {}};
  PosixFileAccess files;
  QtTimers timers;
  Session session;
  LinkDriver driver{*link};
};

// Runs the event loop until `done` or `limit` has passed; returns whether it was done.
bool RunUntil(const std::function<bool()>& done, Clock::duration limit) {
  const Clock::time_point end = Clock::now() + limit;
  while (!done()) {
    if (Clock::now() >= end) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

// The simulator between two links in `folder`, once both exist.
std::unique_ptr<ProgramProcess> StartLine(const std::filesystem::path& folder) {
  auto line = std::make_unique<ProgramProcess>(
      LINE_SIMULATOR_PROGRAM,
      std::vector<std::string>{"--link-a", (folder / "a").string(), "--link-b", (folder / "b").string(), "--baud", "57600"},
      folder.string());
  for (int waited = 0; waited < 100 && !(std::filesystem::exists(folder / "a") && std::filesystem::exists(folder / "b"));
       ++waited) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return line;
}

std::filesystem::path RandomFile(const std::filesystem::path& path, std::size_t bytes, unsigned seed) {
  std::mt19937 random(seed);
  std::string content(bytes, '\0');
  for (char& byte : content) byte = static_cast<char>(random());
  std::ofstream(path, std::ios::binary) << content;
  return path;
}

struct Crossing {
  std::optional<Milliseconds> latency;
  bool filesMoving = false;
};

// Types `text` in `from` and waits for its line in `to`'s log; the arrival is taken the moment the
// view shows the line.
Crossing SendMessage(BenchWindow& from, BenchWindow& to, const QString& fromNick, const QString& text) {
  const QString line = fromNick + QStringLiteral(" : ") + text;
  std::optional<Clock::time_point> arrived;
  auto* log = to.form.findChild<QPlainTextEdit*>(QStringLiteral("txtMesajlar"));
  const QMetaObject::Connection watch = QObject::connect(log, &QPlainTextEdit::textChanged, [&] {
    if (!arrived && log->toPlainText().contains(line)) arrived = Clock::now();
  });
  Crossing crossing{.latency = std::nullopt, .filesMoving = from.AllBarsShown() && to.AllBarsShown()};
  TypeInto(ControlNamed<QLineEdit>(from.form, "txtMesaj"), text);
  const Clock::time_point entered = Clock::now();
  QTest::keyClick(&ControlNamed<QLineEdit>(from.form, "txtMesaj"), Qt::Key_Return);
  RunUntil([&] { return arrived.has_value(); }, kGiveUp);
  QObject::disconnect(watch);
  if (arrived) crossing.latency = *arrived - entered;
  return crossing;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> numbers;
  std::vector<std::string> programOptions;
  bool afterSeparator = false;
  for (int i = 1; i < argc; ++i) {
    const std::string word = argv[i];
    if (!afterSeparator && word == "--") {
      afterSeparator = true;
    } else {
      (afterSeparator ? programOptions : numbers).push_back(word);
    }
  }
  const int messages = numbers.size() > 0 ? std::atoi(numbers[0].c_str()) : 10;
  const std::size_t fileBytes = numbers.size() > 1 ? std::strtoull(numbers[1].c_str(), nullptr, 10) : 262'144;
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);

  const TemporaryFolder folder("chat-latency");
  for (const char* name : {"sol", "sag", "kaynak"}) std::filesystem::create_directory(folder.path() / name);
  const std::unique_ptr<ProgramProcess> line = StartLine(folder.path());
  BenchWindow left(WindowOptions(folder.path() / "a", programOptions), folder.path() / "sol");
  BenchWindow right(WindowOptions(folder.path() / "b", programOptions), folder.path() / "sag");
  for (BenchWindow* end : {&left, &right}) {
    if (!end->form.Load()) throw std::runtime_error("a window's cable did not open");
    end->form.show();
  }
  const QString nicks[2] = {QStringLiteral("sol"), QStringLiteral("sag")};
  RunUntil([] { return false; }, std::chrono::seconds(1));
  left.TypeLine("txtRumuz", nicks[0]);
  right.TypeLine("txtRumuz", nicks[1]);
  const bool legacy = std::find(programOptions.begin(), programOptions.end(), "--legacy") != programOptions.end();
  const QString switched = QStringLiteral("hızlı moda geçildi");
  if (!legacy && !RunUntil([&] { return left.form.LogText().contains(switched) && right.form.LogText().contains(switched); },
                           std::chrono::seconds(20))) {
    std::fprintf(stderr, "chat_latency_bench: iki pencere 20 s içinde hızlı moda geçmedi\n");
    return 1;
  }
  for (int n = 1; n <= kFilesEachWay; ++n) {
    left.ClickBrowse(RandomFile(folder.path() / "kaynak" / ("sol-" + std::to_string(n) + ".bin"), fileBytes, n));
    right.ClickBrowse(RandomFile(folder.path() / "kaynak" / ("sag-" + std::to_string(n) + ".bin"), fileBytes, 10 + n));
    RunUntil([] { return false; }, std::chrono::milliseconds(300));
  }
  if (!RunUntil([&] { return left.AllBarsShown() && right.AllBarsShown(); }, std::chrono::seconds(30))) {
    std::fprintf(stderr, "chat_latency_bench: altı dosya 30 s içinde başlamadı\n");
    return 1;
  }

  std::vector<double> latencies;
  bool allArrived = true;
  bool filesMovingThroughout = true;
  for (int m = 0; m < messages; ++m) {
    const Clock::time_point next = Clock::now() + kMessageEvery;
    BenchWindow& from = m % 2 == 0 ? left : right;
    BenchWindow& to = m % 2 == 0 ? right : left;
    const Crossing crossing = SendMessage(from, to, nicks[m % 2], QStringLiteral("ölçüm %1").arg(m + 1));
    filesMovingThroughout = filesMovingThroughout && crossing.filesMoving;
    if (crossing.latency) {
      latencies.push_back(crossing.latency->count());
      std::printf("message %2d, %s -> %s: %7.1f ms%s\n", m + 1, qPrintable(nicks[m % 2]), qPrintable(nicks[1 - m % 2]),
                  crossing.latency->count(), crossing.filesMoving ? "" : " (not all six files moving)");
    } else {
      allArrived = false;
      std::printf("message %2d: not arrived within 5 s\n", m + 1);
    }
    RunUntil([&] { return Clock::now() >= next; }, kMessageEvery);
  }
  left.End();
  right.End();
  line->Terminate();

  std::sort(latencies.begin(), latencies.end());
  const std::size_t count = latencies.size();
  if (count > 0) {
    const double median = count % 2 ? latencies[count / 2] : (latencies[count / 2 - 1] + latencies[count / 2]) / 2;
    std::printf("%zu of %d messages, %d files of %zu bytes each way%s: median %.1f ms, worst %.1f ms (goal: within 500 ms)\n",
                count, messages, kFilesEachWay, fileBytes, filesMovingThroughout ? ", all six moving at every message" : "",
                median, latencies.back());
  }
  return allArrived ? EXIT_SUCCESS : EXIT_FAILURE;
}
