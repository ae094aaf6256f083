#pragma once

class QTranslator;

// Qt's own texts (the open-file dialog's labels and buttons, a message box's OK) in Turkish, like the
// rest of the window, from Qt's translation qtbase_tr.qm (Debian: qt6-translations-l10n); numbers and
// dates in the dialog in Turkish form too. `translator` must live as long as the application. When the
// translation is missing the program goes on in Qt's English and says on stderr which file it missed.
bool InstallQtTurkish(QTranslator& translator);
