// Qt's own texts in the window's dialogs are Turkish once the program has installed Qt's translation.
#include "app/qt_turkish.h"

#include <gtest/gtest.h>

#include <QAbstractFileIconProvider>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>

#include "ui/form1.h"
#include "ui/qt_toolkit.h"

namespace {

// Reads the labels by the object names they have inside Qt's own file dialog, then the buttons in
// the order of their box. The result is a copy, so it can be compared after the dialog is gone.
QStringList TextsOf(QDialog& dialog) {
  QStringList texts;
  for (const char* name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"}) {
    texts.push_back(dialog.findChild<QLabel*>(QString::fromLatin1(name))->text());
  }
  for (const QAbstractButton* button : dialog.findChild<QDialogButtonBox*>()->buttons()) {
    texts.push_back(button->text());
  }
  return texts;
}

class QtTurkish : public testing::Test {
 protected:
  // Runs once before the suite's first test. The translators sit in a function-local static
  // because Qt does not take ownership of an installed translator, and they must outlive each
  // dialog built here.
  static void SetUpTestSuite() { ASSERT_TRUE(InstallQtTurkish(translators())); }
  static QtTurkishTranslators& translators() {
    static QtTurkishTranslators installed;
    return installed;
  }
};

TEST_F(QtTurkish, OpenFileDialogSpeaksTurkish) {
  Form1 form;
  QStringList seen;
  // Takes the place of running the dialog: the texts are read while it exists, and Rejected ends
  // the choice without a file.
  QtToolkit toolkit(form, [&](QDialog& dialog) {
    seen = TextsOf(dialog);
    return int(QDialog::Rejected);
  });
  toolkit.ChooseFile("Yollamak İstediğiniz Dosyayı Seçiniz");
  // The ampersands mark the keyboard mnemonics and are part of the translated text.
  EXPECT_EQ(seen, (QStringList{QStringLiteral("Arama konumu:"), QStringLiteral("Dosya a&dı:"),
                               QStringLiteral("Dosyaların türü:"), QStringLiteral("&Aç"), QStringLiteral("İptal")}));
}

// The dialog's type column: Qt's translation has no word for a folder; the program's own fills it in.
TEST_F(QtTurkish, TheFileTypeOfAFolderReadsKlasor) {
  const QAbstractFileIconProvider types;
  EXPECT_EQ(types.type(QFileInfo(QDir::tempPath())), QStringLiteral("Klasör"));
}

TEST_F(QtTurkish, MessageBoxButtonReadsTamam) {
  Form1 form;
  QString ok;
  QtToolkit toolkit(form, [&](QDialog& dialog) {
    ok = dynamic_cast<QMessageBox&>(dialog).button(QMessageBox::Ok)->text();
    return int(QMessageBox::Ok);
  });
  toolkit.ShowMessage("Belirtilen dosya yok! Lütfen tekrar deneyin!");
  EXPECT_EQ(ok, QStringLiteral("Tamam"));
}

}  // namespace
