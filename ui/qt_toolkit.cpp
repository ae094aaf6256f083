#include "ui/qt_toolkit.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>

#include "ui/form1.h"
#include "ui/ui_texts.h"
#include "ui/utf8_text.h"

namespace {

// The box the file's name is typed in, which Qt's own dialog names so.
QLineEdit& NameBox(const QFileDialog& dialog) {
  return *dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// What the dialog lists, and follows the changes of while it is open.
QFileSystemModel& Folders(const QFileDialog& dialog) { return *dialog.findChild<QFileSystemModel*>(); }

}  // namespace

int QtToolkit::RunModal(QDialog& dialog) { return dialog.exec(); }

void QtToolkit::EndNow() { std::_Exit(EXIT_SUCCESS); }

QtToolkit::QtToolkit(Form1& window, ModalRunner runModal, EndAction end)
    : window_(window), runModal_(std::move(runModal)), end_(std::move(end)) {}

// One dialog for the whole run: a new one each time costs memory that is never given back (its
// folder model's thread and caches), about 20 KB an opening.
QFileDialog& QtToolkit::FileDialog() {
  if (fileDialog_) return *fileDialog_;
  fileDialog_ = new QFileDialog(&window_);
  QFileDialog& dialog = *fileDialog_;
  // Qt's own dialog, so that the filter above behaves the same on every desktop.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A name that does not exist is returned too: the caller tells the user it is missing.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(kAllFilesFilter);
  dialog.setWindowModality(Qt::ApplicationModal);
  return dialog;
}

std::string QtToolkit::ChooseFile(std::string_view title) {
  QFileDialog& dialog = FileDialog();
  dialog.setWindowTitle(FromUtf8(title));
  dialog.setDirectory(lastFolder_.isEmpty() ? QDir::currentPath() : lastFolder_);
  // Each opening starts with an empty name box, as a new dialog would: selecting no file leaves
  // the box as it was, so it is emptied itself.
  NameBox(dialog).clear();
  Folders(dialog).setOption(QFileSystemModel::DontWatchForChanges, false);
  const int answer = runModal_(dialog);
  // Qt would hand the focus back to Browse, where the next space opens the dialog again.
  window_.FocusMessageBox();
  // Hidden, it would go on following every change in the folder it showed, the working folder
  // where the files being received grow.
  Folders(dialog).setOption(QFileSystemModel::DontWatchForChanges, true);
  // The list of completions of a typed path outlives the dialog that is only hidden, and would take
  // the next click on the window.
  if (QCompleter* completions = NameBox(dialog).completer()) completions->popup()->hide();
  if (answer != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  const QString chosen = dialog.selectedFiles().constFirst();
  lastFolder_ = QFileInfo(chosen).absolutePath();
  return QFile::encodeName(chosen).toStdString();
}

void QtToolkit::ShowMessage(std::string_view text) {
  QMessageBox box(QMessageBox::NoIcon, kApplicationTitle, FromUtf8(text), QMessageBox::Ok, &window_);
  box.setWindowModality(Qt::ApplicationModal);
  runModal_(box);
}

bool QtToolkit::Confirm(std::string_view text, std::string_view confirm, std::string_view cancel) {
  QMessageBox box(QMessageBox::Question, kApplicationTitle, FromUtf8(text), QMessageBox::NoButton, &window_);
  QPushButton* confirmButton = box.addButton(FromUtf8(confirm), QMessageBox::DestructiveRole);
  QPushButton* cancelButton = box.addButton(FromUtf8(cancel), QMessageBox::RejectRole);
  // Enter and Escape both keep what is under way; only a deliberate choice ends it.
  box.setDefaultButton(cancelButton);
  box.setEscapeButton(cancelButton);
  box.setWindowModality(Qt::ApplicationModal);
  runModal_(box);
  return box.clickedButton() == confirmButton;
}

int QtToolkit::BarValue(int bar) const { return window_.Bar(bar).value(); }

void QtToolkit::SetBarValue(int bar, int value) { window_.Bar(bar).setValue(value); }

void QtToolkit::SetBarVisible(int bar, bool visible) { window_.Bar(bar).setVisible(visible); }

void QtToolkit::EndProcess() { end_(); }
