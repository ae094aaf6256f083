#pragma once

#include <string>
#include <string_view>

#include "ports/file_transfer.h"

// Progress bars by number, indexed by slot 0..2: 1 to 3 belong to the upload slots, 4 to 6 to the
// download slots.
inline constexpr int kUploadBar[kSlotCount] = {1, 2, 3};
inline constexpr int kDownloadBar[kSlotCount] = {4, 5, 6};

// News the user should not miss while looking at another window: a message from the peer, a file that
// has finished. Its line is in the log already; `title` and `text` tell it again, in a notification.
struct WindowNews {
  enum class Kind { PeerMessage, FileSent, FileReceived };
  Kind kind = Kind::PeerMessage;
  std::string title;
  std::string text;
};

// What the exchange core asks of the main window. Implemented by Form1, and by fakes in tests.
// Texts here are UTF-8: the core converts wire text (Windows-1254) at its edge.
class WindowOps {
 public:
  virtual void ShowNicknamePrompt() = 0;
  virtual void ShowChatScreen() = 0;
  // Appends one line to the log; the window adds CR LF. The line may hold the peer's text: whatever
  // it holds, the window shows it as that one line.
  virtual void LogAppend(std::string_view line) = 0;

  // The two entry boxes, txtRumuz and txtMesaj.
  virtual std::string NickBoxText() const = 0;
  virtual void ClearNickBox() = 0;
  virtual std::string MessageBoxText() const = 0;
  virtual void ClearMessageBox() = 0;
  // The nickname the user has just taken, for a window that offers it again next time.
  virtual void NicknameTaken(std::string_view /*nickname*/) {}

  // The status bar's one text; a window without one shows nothing.
  virtual void ShowStatus(std::string_view /*text*/) {}
  // What bar 1..6 tells when the pointer rests on it: its file's name, share, bytes, rate and time
  // left, line by line.
  virtual void ShowBarDetails(int /*bar*/, std::string_view /*text*/) {}
  // Called after the news's own line has been logged.
  virtual void TellNews(const WindowNews& /*news*/) {}

 protected:
  ~WindowOps() = default;
};
