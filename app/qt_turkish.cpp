/*
 * Makes Turkish the default locale and installs two translators, the small built-in table as a
 * fallback behind Qt's own file.
 */
#include "app/qt_turkish.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <cstring>
#include <iostream>

#include "app/app_texts.h"

QString FileTypeTurkish::translate(const char* context, const char* sourceText, const char* /*disambiguation*/,
                                   int /*n*/) const {
  // An empty result means "no translation here". Texts of other contexts must get it, or a common
  // word such as "File" would be replaced elsewhere too.
  if (context == nullptr || sourceText == nullptr || std::strcmp(context, "QAbstractFileIconProvider") != 0) {
    return {};
  }
  for (const QtTextInTurkish& text : kFileTypeTexts) {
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
  // On failure the default locale and the built-in table stay in place; only Qt's own translation
  // is absent.
  if (!translators.qtbase.load(turkish, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
    std::cerr << QtTranslationMissingWarning(folder.toStdString());
    return false;
  }
  return QCoreApplication::installTranslator(&translators.qtbase);
}
