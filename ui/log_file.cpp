#include "ui/log_file.h"

#include <QFile>
#include <QSaveFile>
#include <cerrno>

#include "files/file_error.h"
#include "posix/errno_reason.h"
#include "ui/ui_texts.h"

namespace {

// The system's reason for the step that has just failed; Qt's own text when it left no errno.
QString Failure(const QString& path, const QSaveFile& file, int error) {
  const std::string reason = error != 0 ? ErrnoReason(error, ReasonSubject::File) : file.errorString().toStdString();
  return QString::fromStdString(FileError(kLogNotSaved, QFile::encodeName(path).toStdString(), reason));
}

}  // namespace

QString WriteLogFile(const QString& path, const QByteArray& contents) {
  QSaveFile file(path);
  errno = 0;
  if (!file.open(QIODevice::WriteOnly)) return Failure(path, file, errno);
  errno = 0;
  if (file.write(contents) != contents.size() || !file.commit()) return Failure(path, file, errno);
  return {};
}
