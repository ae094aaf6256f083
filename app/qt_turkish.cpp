#include "app/qt_turkish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>
#include <iostream>

bool InstallQtTurkish(QTranslator& translator) {
  const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
  QLocale::setDefault(turkish);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translator.load(turkish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    std::cerr << "seriaktar: Qt'nin Türkçe çevirisi yüklenemedi: " << folder.toStdString()
              << "/qtbase_tr.qm (qt6-translations-l10n paketi kurulu mu?)\n";
    return false;
  }
  return QCoreApplication::installTranslator(&translator);
}
