// Files dropped on Form1: the local paths go to the core, which serves them like Browse.
#include <QDropEvent>
#include <QFile>
#include <QMimeData>
#include <QPushButton>
#include <QUrl>
#include <string>
#include <vector>

#include "ports/form_handlers.h"
#include "ui/form1.h"

namespace {

// The local files of a drag, in its order; links to anything else (web pages, remote shares) are left
// out, since only a file on this machine can be opened and sent.
std::vector<std::string> LocalPaths(const QMimeData& data) {
  std::vector<std::string> paths;
  for (const QUrl& url : data.urls()) {
    if (url.isLocalFile()) paths.push_back(QFile::encodeName(url.toLocalFile()).toStdString());
  }
  return paths;
}

}  // namespace

// Browse belongs to the chat screen, and so does sending by drop.
bool Form1::TakesDrops() const { return handlers_ && btnGozat_->isVisibleTo(this); }

void Form1::dragEnterEvent(QDragEnterEvent* event) {
  if (TakesDrops() && !LocalPaths(*event->mimeData()).empty()) event->acceptProposedAction();
}

void Form1::dropEvent(QDropEvent* event) {
  const std::vector<std::string> paths = LocalPaths(*event->mimeData());
  if (!TakesDrops() || paths.empty()) return;
  event->acceptProposedAction();
  handlers_->OnFilesDropped(paths);
  // The drag came from another window; the user's next words are for this one.
  activateWindow();
  FocusMessageBox();
}
