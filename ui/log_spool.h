#pragma once

#include <QBuffer>
#include <QString>
#include <QTemporaryFile>

// The whole log, every line since the start or the last clearing, in UTF-8 with CR LF: held in a
// temporary file without a name, so that a long session costs no memory for it and the file goes
// with the program however it ends. Where no such file can be made, the lines are kept in memory.
class LogSpool {
 public:
  LogSpool();

  void Append(const QString& line);
  void Clear();
  QByteArray Contents() const;
  bool Empty() const { return store_->pos() == 0; }

 private:
  QTemporaryFile file_;
  QBuffer memory_;
  QIODevice* store_;
};
