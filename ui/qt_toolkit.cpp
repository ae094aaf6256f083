#include "ui/qt_toolkit.h"

#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <cstdlib>

#include "ui/form1.h"
#include "ui/utf8_text.h"

namespace {

const QString kApplicationTitle = QStringLiteral("SeriAktar");

// With the filter's details hidden the dialog shows the text before the last parentheses, "All
// Files (*.*)", and matches by the pattern inside them, "*": on Linux "*.*" would hide every
// name without a dot.
const QString kAllFilesFilter = QStringLiteral("All Files (*.*) (*)");

}  // namespace

int QtToolkit::RunModal(QDialog& dialog) { return dialog.exec(); }

void QtToolkit::EndNow() { std::_Exit(EXIT_SUCCESS); }

QtToolkit::QtToolkit(Form1& window, ModalRunner runModal, EndAction end)
    : window_(window), runModal_(std::move(runModal)), end_(std::move(end)) {}

std::string QtToolkit::ChooseFile(std::string_view title) {
  QFileDialog dialog(&window_, FromUtf8(title));
  // Qt's own dialog, so that the filter above behaves the same on every desktop.
  dialog.setOptions(QFileDialog::DontUseNativeDialog | QFileDialog::HideNameFilterDetails);
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  // A name that does not exist is returned too: the caller tells the user it is missing.
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(kAllFilesFilter);
  dialog.setWindowModality(Qt::ApplicationModal);
  if (!lastFolder_.isEmpty()) dialog.setDirectory(lastFolder_);
  const int result = runModal_(dialog);
  // Qt would hand the focus back to Browse, where the next space opens the dialog again.
  window_.FocusMessageBox();
  if (result != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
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
