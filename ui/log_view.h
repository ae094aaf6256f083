#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <functional>

#include "ui/log_spool.h"

class QDialog;
class QFileDialog;
class QMenu;

// The log, txtMesajlar: plain text made of lines that each end in CR LF. Whatever a line holds, it
// stays one line, and the view never takes it for markup. Each line is appended to the view as one
// paragraph, so a line costs the same however long the log has grown. As a terminal's scrollback,
// the view holds the newest kShownLines lines only: each line shown costs about a kilobyte for its
// layout. The whole log is kept in a spool beside it and written to a file the user picks with
// "Günlüğü kaydet..." in the view's context menu.
class LogView final : public QPlainTextEdit {
 public:
  static constexpr int kShownLines = 3000;
  // Runs a dialog modally and returns its result; tests answer the dialogs with one of their own.
  using ModalRunner = std::function<int(QDialog&)>;

  explicit LogView(QWidget* parent);

  void AppendLine(const QString& text);
  // Replaces the whole log with `line` and its CR LF.
  void ReplaceWithLine(const QString& line);
  // The whole log, every line since the start or the last replacement, with its CR LF.
  QString Text() const;

  void SetModalRunner(ModalRunner runModal) { runModal_ = std::move(runModal); }
  // The menu of the right button: the view's own entries, then "Günlüğü kaydet...".
  QMenu* CreateContextMenu();

 protected:
  void contextMenuEvent(QContextMenuEvent* event) override;

 private:
  void FollowNewestLine();
  // Asks where, writes the whole log there, and says so in a box when it could not.
  void SaveWholeLog();
  QFileDialog& SaveDialog();

  LogSpool whole_;
  bool followPending_ = false;
  ModalRunner runModal_;
  QFileDialog* saveDialog_ = nullptr;  // a child of the view, made on first use
};
