/*
 * Ties the link's notifications and the window's events to the chat, the transfer and the
 * exchange. Window events are passed straight on, while link notifications go through a queue that
 * Handle empties one at a time. A lost CTS ends the session: files are closed, the user is told,
 * and the process ends.
 */
#include "link/session.h"

#include "ui/toolkit.h"
#include "ui/window_ops.h"

namespace {
constexpr char kPeerGoneMessage[] = "Karşıdaki uygulama sonlandı. Programı sonlandırıyorum... !";
}

// Members are built in declaration order, so state_, chat_ and transfer_ exist before exchange_
// takes references to them.
Session::Session(SerialLink& link, WindowOps& window, Toolkit& toolkit, FileAccess& files)
    : link_(link),
      window_(window),
      toolkit_(toolkit),
      chat_(state_, link, window),
      transfer_(state_, window, toolkit, files),
      exchange_(state_, link, chat_, transfer_) {}

void Session::OnLoad() {
  link_.Open();
  WriteIdle(link_);
  if (link_.CtsHigh()) window_.ShowNicknamePrompt();
}

void Session::OnNickKeyDown(int keyCode) { chat_.OnNickKeyDown(keyCode); }

void Session::OnMessageKeyDown(int keyCode) { chat_.OnMessageKeyDown(keyCode); }

void Session::OnBrowseClicked() { transfer_.OnBrowseClicked(); }

void Session::OnFilesDropped(const std::vector<std::string>& paths) { transfer_.OnFilesDropped(paths); }

void Session::OnDataReceived() { Handle(Notification::DataReceived); }

void Session::OnCtsChanged() { Handle(Notification::CtsChanged); }

void Session::Handle(Notification notification) {
  held_.push_back(notification);
  if (inHandler_) return;  // the running handler takes it when it is done
  inHandler_ = true;
  // Once ending_ is set, notifications still queued are dropped, so no data reaches the closed
  // transfer files.
  while (!ending_ && !held_.empty()) {
    const Notification next = held_.front();
    held_.pop_front();
    if (next == Notification::DataReceived) {
      exchange_.HandleReceive();
    } else {
      ReactToPresence();
    }
  }
  inHandler_ = false;
}

void Session::ReactToPresence() {
  if (link_.CtsHigh()) {
    window_.ShowNicknamePrompt();
    return;
  }
  // Set before the message box, which may let further notifications arrive while it is open.
  ending_ = true;
  Shutdown();  // no more data can come: every transfer file keeps what it has received
  toolkit_.ShowMessage(kPeerGoneMessage);
  toolkit_.EndProcess();
}

void Session::Shutdown() { transfer_.CloseFiles(); }
