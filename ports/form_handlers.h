#pragma once

#include <string>
#include <vector>

#include "ports/file_transfer.h"
#include "ports/result.h"

// The window's events that the exchange core handles. Form1 calls these; Clear is the window's own.
// Key codes are virtual-key codes: 13 is Enter (Return or keypad Enter), 8 is Backspace; every other
// key gives some other non-zero code. A key-down handler runs before the key changes the box's text.
class FormHandlers {
 public:
  // The window is loaded: the program starts on its link, or says why the link did not open.
  virtual Result<void> OnLoad() = 0;
  virtual void OnNickKeyDown(int keyCode) = 0;
  virtual void OnMessageKeyDown(int keyCode) = 0;
  virtual void OnBrowseClicked() = 0;
  // Local files dropped on the chat screen (UTF-8 paths, in the order of the drop): sent as if each
  // had been chosen in the open-file dialog.
  virtual void OnFilesDropped(const std::vector<std::string>& paths) = 0;
  // The user cancels the transfer of progress bar 1 to 6 (1 to 3 the uploads, 4 to 6 the downloads);
  // a download keeps or removes what arrived as `part` says.
  virtual void OnCancelTransfer(int bar, PartChoice part) = 0;
  // The user asks to close the window; false keeps it open.
  virtual bool OnCloseRequested() = 0;

 protected:
  ~FormHandlers() = default;
};

inline constexpr int kKeyEnter = 13;
inline constexpr int kKeyBackspace = 8;
