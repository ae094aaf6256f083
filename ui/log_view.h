#pragma once

#include <QPlainTextEdit>
#include <QString>

// The log, txtMesajlar: plain text made of lines that each end in CR LF. Whatever a line holds, it
// stays one line, and the view never takes it for markup. Each line is appended to the view as one
// paragraph, so a line costs the same however long the log has grown. The exact text, with its
// CR LF, is kept beside the view, which shows it a paragraph per line.
class LogView final : public QPlainTextEdit {
 public:
  explicit LogView(QWidget* parent);

  void AppendLine(const QString& text);
  // Replaces the whole log with `line` and its CR LF.
  void ReplaceWithLine(const QString& line);
  const QString& Text() const { return text_; }

 private:
  void FollowNewestLine();

  QString text_;
  bool followPending_ = false;
};
