#include "app/qt_turkish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>
#include <iostream>

QString FileTypeTurkish::translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                                   int /*n*/) const {
  struct Text {
    const char* english;
    const char* turkish;
  };
  static constexpr Text kTexts[] = {
      {"Folder", "Klasör"}, {"Drive", "Sürücü"}, {"File", "Dosya"}, {"%1 File", "%1 dosyası"},
      {"Shortcut", "Kısayol"}, {"Alias", "Takma ad"}, {"Unknown", "Bilinmeyen"},
  };
  if (context == nullptr || sourceText == nullptr || std::strcmp(context, "QAbstractFileIconProvider") != 0) {
    return {};
  }
  for (const Text& text : kTexts) {
    if (std::strcmp(sourceText, text.english) == 0) return QString::fromUtf8(text.turkish);
  }
  return {};
}

bool InstallQtTurkish(QtTurkishTranslators& translators) {
  const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
  QLocale::setDefault(turkish);
  // Installed first, asked last: where Qt's own translation has a text, it wins.
  QCoreApplication::installTranslator(&translators.fileTypes);
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!translators.qtbase.load(turkish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    std::cerr << "seriaktar: Qt'nin Türkçe çevirisi yüklenemedi: " << folder.toStdString()
              << "/qtbase_tr.qm (qt6-translations-l10n paketi kurulu mu?)\n";
    return false;
  }
  return QCoreApplication::installTranslator(&translators.qtbase);
}
