/*
 * Reads and writes through store_, the temporary file or, where that cannot be opened, memory_;
 * its position rests at the log's end and so doubles as its length.
 */
#include "ui/log_spool.h"

LogSpool::LogSpool() : store_(&file_) {
  if (!file_.open()) {
    memory_.open(QIODevice::ReadWrite);
    store_ = &memory_;
  }
}

void LogSpool::Append(const QString& line) {
  store_->write(line.toUtf8());
  store_->write("\r\n", 2);
}

void LogSpool::Clear() {
  if (store_ == &file_) {
    file_.resize(0);
  } else {
    memory_.buffer().clear();
  }
  store_->seek(0);
}

QByteArray LogSpool::Contents() const {
  const qint64 end = store_->pos();
  store_->seek(0);
  QByteArray contents = store_->read(end);
  store_->seek(end);
  return contents;
}
