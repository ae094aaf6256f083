#pragma once

#include <QString>
#include <functional>

#include "ports/toolkit.h"

class Form1;
class QDialog;
class QFileDialog;

// The toolkit services on Qt: the open-file dialog and the message box over Form1, its bars, and
// the end of the process.
class QtToolkit final : public Toolkit {
 public:
  // Shows a dialog that is ready to run, modally, and returns its result (QDialog::Accepted or
  // not). Tests put an answerer here that fills the dialog in and closes it, so no person is needed.
  using ModalRunner = std::function<int(QDialog&)>;
  using EndAction = std::function<void()>;

  static int RunModal(QDialog& dialog);
  // Ends at once with success: the program ends as designed, when the peer has gone.
  static void EndNow();

  explicit QtToolkit(Form1& window, ModalRunner runModal = RunModal, EndAction end = EndNow);

  // Lists every file, names without a dot included, though its filter reads "All Files (*.*)". Opens
  // in the folder of the file chosen last, for as long as the program runs. The same dialog serves
  // every call.
  std::string ChooseFile(std::string_view title) override;
  void ShowMessage(std::string_view text) override;
  bool Confirm(std::string_view text, std::string_view confirm, std::string_view cancel) override;
  int BarValue(int bar) const override;
  void SetBarValue(int bar, int value) override;
  void SetBarVisible(int bar, bool visible) override;
  void EndProcess() override;

 private:
  QFileDialog& FileDialog();

  Form1& window_;
  ModalRunner runModal_;
  EndAction end_;
  QFileDialog* fileDialog_ = nullptr;  // the window's child, made on first use
  QString lastFolder_;  // empty until a file has been chosen: the dialog starts in the working folder
};
