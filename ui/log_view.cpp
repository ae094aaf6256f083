#include "ui/log_view.h"

#include <QScrollBar>
#include <QTextCursor>

#include "ui/one_log_line.h"

LogView::LogView(QWidget* parent) : QPlainTextEdit(parent) {
  setReadOnly(true);
  // Read-only, but the user may still select and copy, and reach the log with Tab.
  setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  setFocusPolicy(Qt::StrongFocus);
  setUndoRedoEnabled(false);
}

void LogView::AppendLine(const QString& text) {
  const QString line = AsOneLogLine(text);
  QTextCursor end(document());
  end.movePosition(QTextCursor::End);
  end.setCharFormat(QTextCharFormat());  // not that of a link the view shows after the line before
  // Every line but the first opens a paragraph of its own, an empty line included.
  if (!text_.isEmpty()) end.insertBlock();
  end.insertText(line);
  text_ += line;
  text_ += QStringLiteral("\r\n");
  FollowNewestLine();
}

void LogView::ReplaceWithLine(const QString& line) {
  text_.clear();
  clear();
  AppendLine(line);
}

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
