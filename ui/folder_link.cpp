/*
 * Adds a clickable link to log lines and handles the mouse over it. LinkNewestLine stores the
 * folder's URL in the text itself, and eventFilter reads it back from under the pointer, so a link
 * already written keeps its folder after SetFolder.
 */
#include "ui/folder_link.h"

#include <QDesktopServices>
#include <QMouseEvent>
#include <QTextCursor>

#include "ui/log_view.h"
#include "ui/ui_texts.h"

FolderLink::FolderLink(LogView& log, const QString& folder) : QObject(&log), log_(log) {
  SetFolder(folder);
  log_.viewport()->installEventFilter(this);
  // Without tracking, moves arrive only while a button is held, and the pointer would not change
  // on hovering.
  log_.viewport()->setMouseTracking(true);
}

void FolderLink::SetFolder(const QString& folder) { folder_ = QUrl::fromLocalFile(folder); }

void FolderLink::LinkNewestLine() {
  QTextCharFormat link;
  link.setAnchor(true);
  link.setAnchorHref(folder_.toString());
  link.setForeground(log_.palette().link());
  link.setFontUnderline(true);
  QTextCursor end(log_.document());
  end.movePosition(QTextCursor::End);
  // The gap has a plain format, so it is neither underlined nor clickable.
  end.insertText(QStringLiteral("  "), QTextCharFormat());
  end.insertText(kOpenFolderCaption, link);
}

bool FolderLink::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() != QEvent::MouseButtonRelease && event->type() != QEvent::MouseMove) return false;
  const auto& mouse = static_cast<const QMouseEvent&>(*event);
  const QString target = log_.anchorAt(mouse.position().toPoint());
  if (event->type() == QEvent::MouseMove) {
    static_cast<QWidget*>(watched)->setCursor(target.isEmpty() ? Qt::IBeamCursor : Qt::PointingHandCursor);
  } else if (mouse.button() == Qt::LeftButton && !target.isEmpty()) {
    QDesktopServices::openUrl(QUrl(target));
  }
  // The event passes on, so the log still handles its own clicks and text selection.
  return false;
}
