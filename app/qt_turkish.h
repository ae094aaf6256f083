#pragma once

#include <QTranslator>

// The few texts of Qt's open-file dialog that Qt's own Turkish translation leaves in English: the
// type column's words for a folder, a drive and the like (Qt 6.4's qtbase_tr.qm has none of them).
class FileTypeTurkish final : public QTranslator {
 public:
  bool isEmpty() const override { return false; }
  QString translate(const char* context, const char* sourceText, const char* disambiguation,
                    int n) const override;
};

// What the program installs: Qt's translation, and the texts it lacks.
struct QtTurkishTranslators {
  QTranslator qtbase;
  FileTypeTurkish fileTypes;
};

// Qt's own texts (the open-file dialog's labels and buttons, a message box's OK) in Turkish, like the
// rest of the window, from Qt's translation qtbase_tr.qm (Debian: qt6-translations-l10n); numbers and
// dates in the dialog in Turkish form too. `translators` must live as long as the application. When the
// translation is missing the program goes on in Qt's English and says on stderr which file it missed.
bool InstallQtTurkish(QtTurkishTranslators& translators);
