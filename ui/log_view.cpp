#include "ui/log_view.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QScrollBar>
#include <QTextCursor>

#include "ui/log_file.h"
#include "ui/one_log_line.h"
#include "ui/ui_texts.h"

LogView::LogView(QWidget* parent)
    : QPlainTextEdit(parent), runModal_([](QDialog& dialog) { return dialog.exec(); }) {
  setReadOnly(true);
  // Read-only, but the user may still select and copy, and reach the log with Tab.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setUndoRedoEnabled(false);
  setMaximumBlockCount(kShownLines);
}

void LogView::AppendLine(const QString& text) {
  const QString line = AsOneLogLine(text);
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.setCharFormat(QTextCharFormat());  // not that of a link the view shows after the line before
  // Every line but the first opens a paragraph of its own, an empty line included.
  if (!whole_.Empty()) end.insertBlock();
  end.insertText(line);
  whole_.Append(line);
  FollowNewestLine();
}

void LogView::ReplaceWithLine(const QString& line) {
  whole_.Clear();
  clear();
  AppendLine(line);
}

QString LogView::Text() const { return QString::fromUtf8(whole_.Contents()); }

// Scrolling costs more than appending, so a burst of lines scrolls once, when the event loop
// next runs, before it paints.
void LogView::FollowNewestLine() {
  if (followPending_) return;
  followPending_ = true;
  QMetaObject::invokeMethod(
      this,
      [this] {
        followPending_ = false;
        QScrollBar& bar = *verticalScrollBar();
        bar.setValue(bar.maximum());
      },
      Qt::QueuedConnection);
}

QMenu* LogView::CreateContextMenu() {
  QMenu* menu = createStandardContextMenu();
  menu->addSeparator();
  QAction* save = menu->addAction(kSaveLogAction);
  save->setObjectName(QStringLiteral("gunluguKaydet"));
  connect(save, &QAction::triggered, this, [this] { SaveWholeLog(); });
  return menu;
}

void LogView::contextMenuEvent(QContextMenuEvent* event) {
  QMenu* menu = CreateContextMenu();
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// One dialog for the run, as for the files to send: each new one leaves memory behind.
QFileDialog& LogView::SaveDialog() {
  if (saveDialog_) return *saveDialog_;
  saveDialog_ = new QFileDialog(this, kSaveLogTitle);
  saveDialog_->setOptions(QFileDialog::DontUseNativeDialog);
  saveDialog_->setAcceptMode(QFileDialog::AcceptSave);
  saveDialog_->setFileMode(QFileDialog::AnyFile);
  saveDialog_->setWindowModality(Qt::ApplicationModal);
  saveDialog_->setDirectory(QDir::currentPath());
  return *saveDialog_;
}

void LogView::SaveWholeLog() {
  QFileDialog& dialog = SaveDialog();
  dialog.selectFile(kSuggestedLogName);
  if (runModal_(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  const QString failure = WriteLogFile(dialog.selectedFiles().constFirst(), whole_.Contents());
  if (failure.isEmpty()) return;
  QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, failure, QMessageBox::Ok, this);
  box.setWindowModality(Qt::ApplicationModal);
  runModal_(box);
}
