// Form1 as a chat program's window: news told while it is in the background, the folder of received
// files a click away, and a question before closing while files move.
#include <QApplication>
#include <QCloseEvent>

#include "ports/form_handlers.h"
#include "ui/desktop_notifier.h"
#include "ui/folder_link.h"
#include "ui/form1.h"
#include "ui/one_log_line.h"
#include "ui/ui_texts.h"
#include "ui/utf8_text.h"

namespace {

// The freedesktop categories of the news.
QString Category(WindowNews::Kind kind) {
  return kind == WindowNews::Kind::PeerMessage ? QStringLiteral("im.received") : QStringLiteral("transfer.complete");
}

}  // namespace

void Form1::TellNews(const WindowNews& news) {
  if (news.kind == WindowNews::Kind::FileReceived) folderLink_->LinkNewestLine();
  if (isActiveWindow()) return;
  ++unread_;
  ShowCaption();
  QApplication::alert(this);
  // The peer's text is shown as the log shows it: one line, its controls as marks.
  if (desktopNotifications_) {
    notifier_->Show(AsOneLogLine(FromUtf8(news.title)), AsOneLogLine(FromUtf8(news.text)), Category(news.kind));
  }
}

void Form1::SetWorkingFolder(const QString& folder) { folderLink_->SetFolder(folder); }

void Form1::ShowCaption() {
  setWindowTitle(unread_ == 0 ? kWindowTitle : QStringLiteral("(%1) ").arg(unread_) + kWindowTitle);
}

void Form1::BringToFront() {
  showNormal();
  raise();
  activateWindow();
}

void Form1::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && unread_ != 0) {
    unread_ = 0;
    ShowCaption();
  }
}

void Form1::closeEvent(QCloseEvent* event) {
  if (handlers_ && !handlers_->OnCloseRequested()) {
    event->ignore();
    return;
  }
  QWidget::closeEvent(event);
}
