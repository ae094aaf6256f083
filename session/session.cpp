#include "session/session.h"

#include "ports/toolkit.h"
#include "ports/window_ops.h"

namespace {
constexpr char kPeerGoneMessage[] = "Karşıdaki uygulama sonlandı. Programı sonlandırıyorum... !";
}

Session::Session(SerialLink& link, WindowOps& window, Toolkit& toolkit, FileAccess& files, Timers& timers)
    : link_(link),
      window_(window),
      toolkit_(toolkit),
      timers_(timers),
      chat_(state_, link, window),
      transfer_(state_, window, toolkit, files, *this),
      exchange_(state_, link, chat_, transfer_, *this) {}

void Session::OnLoad() {
  link_.Open();
  WriteIdle(link_);
  if (link_.CtsHigh()) window_.ShowNicknamePrompt();
}

// A key or a click only fills a stream or raises a flag; an idle answer that waits then goes at once,
// so what the user did leaves without the idle pause.
void Session::OnNickKeyDown(int keyCode) {
  chat_.OnNickKeyDown(keyCode);
  Run([this] { exchange_.AnswerNow(); });
}

void Session::OnMessageKeyDown(int keyCode) {
  chat_.OnMessageKeyDown(keyCode);
  Run([this] { exchange_.AnswerNow(); });
}

void Session::OnBrowseClicked() {
  transfer_.OnBrowseClicked();
  Run([this] { exchange_.AnswerNow(); });
}

void Session::OnFilesDropped(const std::vector<std::string>& paths) {
  transfer_.OnFilesDropped(paths);
  Run([this] { exchange_.AnswerNow(); });
}

void Session::OnDataReceived() {
  Run([this] { exchange_.HandleReceive(); });
}

void Session::OnCtsChanged() {
  Run([this] { ReactToPresence(); });
}

std::unique_ptr<Timer> Session::Make(std::function<void()> action) {
  return timers_.Make([this, action = std::move(action)] { Run(action); });
}

void Session::Run(std::function<void()> work) {
  held_.push_back(std::move(work));
  if (inHandler_) return;  // the running handler takes it when it is done
  inHandler_ = true;
  while (!ending_ && !held_.empty()) {
    const std::function<void()> next = std::move(held_.front());
    held_.pop_front();
    next();
  }
  inHandler_ = false;
}

void Session::ReactToPresence() {
  if (link_.CtsHigh()) {
    window_.ShowNicknamePrompt();
    return;
  }
  ending_ = true;
  Shutdown();  // no more data can come: every transfer file keeps what it has received
  toolkit_.ShowMessage(kPeerGoneMessage);
  toolkit_.EndProcess();
}

void Session::Shutdown() { transfer_.CloseFiles(); }
