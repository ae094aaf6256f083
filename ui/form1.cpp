#include "ui/form1.h"

#include <QCursor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QStatusBar>
#include <QToolTip>

#include "ports/form_handlers.h"
#include "ui/log_view.h"
#include "ui/ui_texts.h"
#include "ui/utf8_text.h"
#include "ui/virtual_key.h"

namespace {

const QString kLineBreak = QStringLiteral("\r\n");

// Tab moves the focus; like the platform's own text boxes, the box never sees it as a key.
bool MovesFocus(const QKeyEvent& key) { return key.key() == Qt::Key_Tab || key.key() == Qt::Key_Backtab; }

}  // namespace

Result<void> Form1::Load() {
  lblGiris_->setText(kLineBreak.repeated(5) + kWaitingCaption);
  lblRumuz_->setText(kLineBreak + kNicknamePromptCaption);
  return handlers_ != nullptr ? handlers_->OnLoad() : Result<void>();
}

void Form1::ShowNicknamePrompt() {
  lblGiris_->hide();
  lblRumuz_->show();
  txtRumuz_->show();
}

void Form1::ShowChatScreen() {
  txtRumuz_->hide();
  lblRumuz_->hide();
  const auto& slot = slotLabels_;
  const std::array<QWidget*, 13> shownInOrder = {
      txtMesajlar_, txtMesaj_, slot[0],      slot[1],      slot[2],     slot[3],  slot[4],
      slot[5],      lblMesaj_, lblupload_, lblDownload_, btnTemizle_, btnGozat_};
  for (QWidget* control : shownInOrder) control->show();
  // Qt leaves the focus on the hidden nickname box when nothing else was visible to take it, and
  // what the user types next would go there and enter a new nickname. The message box, first in
  // the focus order, takes it instead.
  if (focusWidget() == txtRumuz_) txtMesaj_->setFocus();
}

void Form1::LogAppend(std::string_view line) { txtMesajlar_->AppendLine(FromUtf8(line)); }

void Form1::Clear() { txtMesajlar_->ReplaceWithLine(kClearedLine); }

std::string Form1::NickBoxText() const { return txtRumuz_->text().toStdString(); }

void Form1::ClearNickBox() { txtRumuz_->clear(); }

void Form1::NicknameTaken(std::string_view nickname) {
  if (keepNickname_) keepNickname_(FromUtf8(nickname));
}

void Form1::OfferNickname(const QString& nickname) {
  txtRumuz_->setText(nickname);
  txtRumuz_->selectAll();
}

std::string Form1::MessageBoxText() const { return txtMesaj_->text().toStdString(); }

void Form1::ClearMessageBox() { txtMesaj_->clear(); }

void Form1::ShowStatus(std::string_view text) { statusBar1_->showMessage(FromUtf8(text)); }

// A tooltip on screen keeps its text unless shown anew.
void Form1::ShowBarDetails(int bar, std::string_view text) {
  QProgressBar& shown = Bar(bar);
  shown.setToolTip(FromUtf8(text));
  if (QToolTip::isVisible() && shown.underMouse()) QToolTip::showText(QCursor::pos(), shown.toolTip(), &shown);
}

void Form1::FocusMessageBox() { txtMesaj_->setFocus(Qt::OtherFocusReason); }

QProgressBar& Form1::Bar(int number) const { return *bars_.at(static_cast<std::size_t>(number - 1)); }

QString Form1::LogText() const { return txtMesajlar_->Text(); }

bool Form1::eventFilter(QObject* watched, QEvent* event) {
  if (FilterBarEvent(watched, event)) return true;
  if (event->type() == QEvent::KeyPress && handlers_) {
    const auto& key = static_cast<const QKeyEvent&>(*event);
    if (key.key() == Qt::Key_Escape && ShowNewestCancelMenu()) return true;
    if (watched == txtRumuz_ && !MovesFocus(key)) handlers_->OnNickKeyDown(VirtualKeyCode(key));
    if (watched == txtMesaj_ && !MovesFocus(key)) handlers_->OnMessageKeyDown(VirtualKeyCode(key));
  }
  return QWidget::eventFilter(watched, event);
}

void Form1::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  if (!shownBefore_) CentreOnScreen();
  shownBefore_ = true;
}

void Form1::CentreOnScreen() {
  const QScreen* shownOn = screen() ? screen() : QGuiApplication::primaryScreen();
  if (!shownOn) return;
  QRect place = frameGeometry();
  place.moveCenter(shownOn->availableGeometry().center());
  move(place.topLeft());
}
