#pragma once

#include <string>
#include <string_view>

// The windowing toolkit services the exchange core calls: modal dialogs, progress bars, process end.
// Texts are UTF-8. Implemented with Qt, and by fakes in tests that answer dialogs without a person.
class Toolkit {
 public:
  // Modal open-file dialog; returns the chosen local path (UTF-8), or "" when cancelled.
  virtual std::string ChooseFile(std::string_view title) = 0;
  // Modal message box with an OK button only, captioned with the application's title.
  virtual void ShowMessage(std::string_view text) = 0;
  // Modal question with two buttons, captioned with the application's title; true when the user
  // chose `confirm`. Closing the box without choosing is `cancel`, the safe answer.
  virtual bool Confirm(std::string_view text, std::string_view confirm, std::string_view cancel) = 0;

  virtual int BarValue(int bar) const = 0;
  virtual void SetBarValue(int bar, int value) = 0;
  virtual void SetBarVisible(int bar, bool visible) = 0;

  // Ends the process at once; no handler of the program runs afterwards.
  virtual void EndProcess() = 0;

 protected:
  ~Toolkit() = default;
};
