#pragma once

#include <QString>

// Every text the window and its dialogs show, but the title and captions each form sets up where it
// is built: the window's controls in form1_controls.cpp, the port chooser's in port_chooser.cpp.

// The caption of the program's message boxes.
inline const QString kApplicationTitle = QStringLiteral("SeriAktar");
// The window's title; unread news put their count before it.
inline const QString kWindowTitle = QStringLiteral("Seri Port Üzerinden Yazı ve Dosya Aktarımı");

// The waiting screen and the nickname prompt, set when the window loads.
inline const QString kWaitingCaption = QStringLiteral("Bağlantının kurulması bekleniyor ...");
inline const QString kNicknamePromptCaption = QStringLiteral("Başlamadan Önce Bir Rumuz Seçiniz :");
// What the log holds once the user has cleared it.
inline const QString kClearedLine = QStringLiteral("[DEBUG] Ekran temizlendi !");

// With the filter's details hidden the dialog shows the text before the last parentheses, "All
// Files (*.*)", and matches by the pattern inside them, "*": on Linux "*.*" would hide every
// name without a dot.
inline const QString kAllFilesFilter = QStringLiteral("All Files (*.*) (*)");

// Saving the log: the menu entry, the dialog's title and the name it offers, and the failure's
// opening (FileError adds the path and the reason).
inline const QString kSaveLogAction = QStringLiteral("Günlüğü kaydet...");
inline const QString kSaveLogTitle = QStringLiteral("Günlüğün Kaydedileceği Dosyayı Seçiniz");
inline const QString kSuggestedLogName = QStringLiteral("günlük.txt");
inline constexpr char kLogNotSaved[] = "Günlük kaydedilemedi";

// The menu of a transfer's progress bar, on a right click or on Escape for the newest transfer: an
// upload's one entry, a download's two, which keep or remove the part received.
inline const QString kCancelUploadAction = QStringLiteral("Aktarımı iptal et");
inline const QString kCancelKeepingAction = QStringLiteral("İptal et, alınanı sakla");
inline const QString kCancelRemovingAction = QStringLiteral("İptal et, alınanı sil");

// The link after a received file's log line, and the caption of a desktop notification's click.
inline const QString kOpenFolderCaption = QStringLiteral("Klasörü aç");
inline const QString kShowWindowCaption = QStringLiteral("Göster");

// The port chooser: a port without a maker or a model, a port's serial number, what follows the
// reason the last port did not open, and the list's line when no port is found.
inline const QString kOnBoardPort = QStringLiteral("kart üstü seri port");
inline const QString kSerialNumberBefore = QStringLiteral(", seri no ");
inline const QString kChooseAnotherPort = QStringLiteral("\nBaşka bir port seçin ya da Vazgeç ile programı kapatın.");
inline const QString kNoPortFound =
    QStringLiteral("Seri port bulunamadı. USB dönüştürücüyü takın ya da aygıt yolunu aşağıya yazın.");
