#pragma once

#include <QByteArray>
#include <QString>

// Writes `contents` to the file at `path`, replacing it whole or leaving it as it was; returns ""
// or, in Turkish, what failed, on which file and why.
QString WriteLogFile(const QString& path, const QByteArray& contents);
