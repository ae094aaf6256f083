/*
 * Runs the toolkit's dialogs, progress bars and process end on a real Form1, with no user at the
 * screen. Most dialog tests hand the toolkit an answerer, which gets each dialog where RunModal
 * would otherwise run it. The answerer notes what the dialog shows, chooses or clicks something
 * and returns the result code, from which the toolkit makes its own answer. Answerers write to the
 * test's locals by reference, so those must outlive the toolkit's calls. A QApplication must exist
 * before any form is built.
 */
#include "ui/qt_toolkit.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

#include "ui/form1.h"

namespace {

// What an answerer saw of the open-file dialog before answering it.
struct SeenDialog {
  QString title;
  // Starts as the value the tests do not expect, so an answerer that never ran cannot pass for a
  // modal dialog.
  Qt::WindowModality modality = Qt::NonModal;
  QString filterShown;
  // The patterns the file list really filters by; the caption in filterShown may say something
  // else.
  QStringList patterns;
  QString initialName;
};

// Reads the dialog through the inner widgets of Qt's own file dialog, found by Qt's object names
// for them. A native dialog has no such children and findChild would give null, so the toolkit
// must use Qt's dialog. The values are copied, because the dialog may be changed afterwards.
SeenDialog Look(QFileDialog& dialog) {
  return {dialog.windowTitle(), dialog.windowModality(),
          dialog.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))->currentText(),
          dialog.findChild<QFileSystemModel*>()->nameFilters(),
          dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"))->text()};
}

TEST(QtToolkit, OpenFileDialogReturnsTheChosenPathAndListsNamesWithoutADot) {
  QTemporaryDir folder;
  const QString chosen = QDir(folder.path()).filePath(QStringLiteral("BENİOKU"));
  SeenDialog seen;
  Form1 form;
  QtToolkit toolkit(form, [&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    seen = Look(files);
    files.selectFile(chosen);
    return int(QDialog::Accepted);
  });
  EXPECT_EQ(toolkit.ChooseFile("Yollamak İstediğiniz Dosyayı Seçiniz"), chosen.toStdString());
  EXPECT_EQ(seen.title, QStringLiteral("Yollamak İstediğiniz Dosyayı Seçiniz"));
  EXPECT_EQ(seen.modality, Qt::ApplicationModal);
  EXPECT_EQ(seen.filterShown, QStringLiteral("All Files (*.*)"));
  EXPECT_EQ(seen.initialName, QString());
  // Read as a wildcard, "*.*" needs a dot and would hide BENİOKU and Makefile. The caption may say
  // "*.*", but the patterns in use must match these names too.
  for (const char* name : {"BENİOKU", "Makefile", "rapor.pdf", "arşiv.tar.gz"}) {
    EXPECT_TRUE(QDir::match(seen.patterns, QString::fromUtf8(name))) << name;
  }
}

TEST(QtToolkit, OpenFileDialogOpensWhereTheLastFileWasChosen) {
  QTemporaryDir folder;
  QDir(folder.path()).mkdir(QStringLiteral("belgeler"));
  const QString inner = QDir(folder.path()).filePath(QStringLiteral("belgeler"));
  // One answer for each opening; an empty one means cancel.
  std::vector<QString> answers = {QDir(inner).filePath(QStringLiteral("ilk.txt")), QString(), QString()};
  std::vector<QString> openedIn;
  Form1 form;
  QtToolkit toolkit(form, [&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    openedIn.push_back(files.directory().absolutePath());
    // The folder was pushed just above, so the first opening has size 1 and takes answer 0. A
    // fourth opening would make at() throw.
    const QString answer = answers.at(openedIn.size() - 1);
    if (answer.isEmpty()) return int(QDialog::Rejected);
    files.selectFile(answer);
    return int(QDialog::Accepted);
  });
  toolkit.ChooseFile("Başlık");
  toolkit.ChooseFile("Başlık");  // cancelled: the folder stays
  toolkit.ChooseFile("Başlık");
  ASSERT_EQ(openedIn.size(), 3u);
  EXPECT_EQ(openedIn[1], inner);
  EXPECT_EQ(openedIn[2], inner);
}

// A dialog made anew for each file costs memory that is never given back; the one dialog must
// still open as a new one would, its name box empty whatever was typed or chosen before.
TEST(QtToolkit, OneDialogServesEveryChoiceAndOpensWithAnEmptyName) {
  std::vector<const QDialog*> dialogs;
  std::vector<SeenDialog> seen;
  Form1 form;
  QtToolkit toolkit(form, [&](QDialog& dialog) {
    auto& files = dynamic_cast<QFileDialog&>(dialog);
    dialogs.push_back(&dialog);
    seen.push_back(Look(files));
    // Leaves a name behind at every opening, the cancelled one too, so the next opening has
    // something to clear.
    files.selectFile(QStringLiteral("/tmp/önceki seçim"));
    // The second opening is cancelled: the second thus follows an accepted choice and the third a
    // cancelled one, and both must start with an empty name.
    return int(dialogs.size() == 2 ? QDialog::Rejected : QDialog::Accepted);
  });
  toolkit.ChooseFile("İlk");
  toolkit.ChooseFile("İkinci");
  toolkit.ChooseFile("Üçüncü");
  ASSERT_EQ(dialogs.size(), 3u);
  for (std::size_t opening = 0; opening < 3; ++opening) {
    EXPECT_EQ(dialogs[opening], dialogs[0]);
    EXPECT_EQ(seen[opening].initialName, QString()) << opening;
    EXPECT_EQ(seen[opening].filterShown, QStringLiteral("All Files (*.*)"));
  }
  EXPECT_EQ(seen[2].title, QStringLiteral("Üçüncü"));
}

TEST(QtToolkit, CancelledDialogGivesAnEmptyPath) {
  Form1 form;
  QtToolkit toolkit(form, [](QDialog& dialog) {
    // A file is selected and still the path must be empty: the result code decides, not what the
    // dialog holds.
    dynamic_cast<QFileDialog&>(dialog).selectFile(QStringLiteral("/tmp/yazılmış ama vazgeçilmiş"));
    return int(QDialog::Rejected);
  });
  EXPECT_EQ(toolkit.ChooseFile("Başlık"), "");
}

TEST(QtToolkit, MessageBoxHasOnlyOkAndTheApplicationsTitle) {
  Form1 form;
  QString title, text;
  QMessageBox::StandardButtons buttons;
  Qt::WindowModality modality = Qt::NonModal;
  QtToolkit toolkit(form, [&](QDialog& dialog) {
    auto& box = dynamic_cast<QMessageBox&>(dialog);
    title = box.windowTitle();
    text = box.text();
    buttons = box.standardButtons();
    modality = box.windowModality();
    return int(QMessageBox::Ok);
  });
  toolkit.ShowMessage("Belirtilen dosya yok! Lütfen tekrar deneyin!");
  EXPECT_EQ(title, QStringLiteral("SeriAktar"));
  EXPECT_EQ(text, QStringLiteral("Belirtilen dosya yok! Lütfen tekrar deneyin!"));
  EXPECT_EQ(buttons, QMessageBox::Ok);
  EXPECT_EQ(modality, Qt::ApplicationModal);
}

TEST(QtToolkit, BarsByNumberAreTheWindowsBars) {
  Form1 form;
  QtToolkit toolkit(form);
  toolkit.SetBarVisible(4, true);
  toolkit.SetBarValue(4, 37);
  EXPECT_TRUE(form.Bar(4).isVisibleTo(&form));
  EXPECT_EQ(form.Bar(4).value(), 37);
  EXPECT_EQ(toolkit.BarValue(4), 37);
  // A neighbouring bar stays at 0, which shows that the number picks one bar and is not shifted.
  EXPECT_EQ(toolkit.BarValue(3), 0);
  toolkit.SetBarVisible(4, false);
  EXPECT_FALSE(form.Bar(4).isVisibleTo(&form));
}

TEST(QtToolkit, ProcessEndRunsTheEndAction) {
  Form1 form;
  bool ended = false;
  // The last argument is run in place of ending the process, so the test lives on to check the
  // flag.
  QtToolkit toolkit(form, QtToolkit::RunModal, [&] { ended = true; });
  toolkit.EndProcess();
  EXPECT_TRUE(ended);
}

// The block runs in a child process. If EndNow returned, the child would write to stderr and exit
// with failure, breaking both the expected exit code and the "^$" pattern, which wants no output.
TEST(QtToolkitDeathTest, ProcessEndEndsAtOnceWithSuccess) {
  EXPECT_EXIT(
      {
        QtToolkit::EndNow();
        std::fputs("ran on after the end", stderr);
        std::exit(EXIT_FAILURE);
      },
      testing::ExitedWithCode(EXIT_SUCCESS), "^$");
}

}  // namespace

namespace {

// The question before closing: its title, text and two buttons, the safe one taking Enter and
// Escape; only a click on the other confirms.
TEST(QtToolkit, AQuestionConfirmsOnlyWhenItsConfirmingButtonIsChosen) {
  Form1 form;
  const struct {
    const char* pressed;  // a button's caption, or none: the box closed with Escape
    bool confirmed;
  } answers[] = {{"Yine de kapat", true}, {"Vazgeç", false}, {nullptr, false}};
  for (const auto& answer : answers) {
    // Made anew for each answer, so captions from an earlier box cannot add to the count of 2.
    QStringList captions;
    QString title, text, defaultCaption;
    QtToolkit toolkit(form, [&](QDialog& dialog) {
      auto& box = dynamic_cast<QMessageBox&>(dialog);
      title = box.windowTitle();
      text = box.text();
      for (QAbstractButton* button : box.buttons()) captions.push_back(button->text());
      defaultCaption = box.defaultButton()->text();
      for (QAbstractButton* button : box.buttons()) {
        if (answer.pressed && button->text() == QString::fromUtf8(answer.pressed)) button->click();
      }
      // Plays the Escape key by clicking the button the box has assigned to it. The click finishes
      // the box, so result() below holds its code.
      if (!answer.pressed) box.escapeButton()->click();
      return box.result();
    });
    EXPECT_EQ(toolkit.Confirm("Dosya aktarımı sürüyor. Yine de kapatılsın mı?", "Yine de kapat", "Vazgeç"), answer.confirmed)
        << (answer.pressed ? answer.pressed : "Escape");
    EXPECT_EQ(title, QStringLiteral("SeriAktar"));
    EXPECT_EQ(text, QStringLiteral("Dosya aktarımı sürüyor. Yine de kapatılsın mı?"));
    EXPECT_EQ(captions.size(), 2);
    EXPECT_TRUE(captions.contains(QStringLiteral("Yine de kapat")) && captions.contains(QStringLiteral("Vazgeç")));
    EXPECT_EQ(defaultCaption, QStringLiteral("Vazgeç"));
  }
}

}  // namespace
