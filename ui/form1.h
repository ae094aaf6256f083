#pragma once

#include <QWidget>
#include <array>
#include <cstdint>
#include <functional>

#include "ports/result.h"
#include "ports/window_ops.h"

class DesktopNotifier;
class FolderLink;
class FormHandlers;
class LogView;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QStatusBar;

// The program's one window with its three screens: the waiting screen, the nickname prompt and the
// chat screen. Its controls carry the names the rest of the program knows them by (txtMesaj,
// pbar4...) as their object names.
class Form1 final : public QWidget, public WindowOps {
 public:
  explicit Form1(QWidget* parent = nullptr);

  // The core's handlers of the window's events; without them the events do nothing.
  void SetHandlers(FormHandlers* handlers) { handlers_ = handlers; }
  // Sets the captions of the waiting screen and the prompt, then starts the program. Called once,
  // before the window is first shown; fails when the link does not open.
  Result<void> Load();

  void ShowNicknamePrompt() override;
  void ShowChatScreen() override;
  void LogAppend(std::string_view line) override;
  // An empty file (size 0) shows a full bar: all of nothing has arrived.
  std::string NickBoxText() const override;
  void ClearNickBox() override;
  std::string MessageBoxText() const override;
  void ClearMessageBox() override;
  void NicknameTaken(std::string_view nickname) override;
  // Fills the nickname box in advance, all of it selected: Enter takes it, typing replaces it.
  void OfferNickname(const QString& nickname);
  // Told each nickname the user takes, to offer it next time.
  void SetNicknameKeeper(std::function<void(const QString&)> keep) { keepNickname_ = std::move(keep); }
  void ShowStatus(std::string_view text) override;
  void ShowBarDetails(int bar, std::string_view text) override;
  // In the background the window tells news as a chat program does: the urgency hint, the count of
  // unread news in its title until it is activated, and a desktop notification.
  void TellNews(const WindowNews& news) override;
  // Desktop notifications on or off; on at start.
  void SetDesktopNotifications(bool enabled) { desktopNotifications_ = enabled; }
  // Where received files are stored, which "Klasörü aç" opens; the current folder at start.
  void SetWorkingFolder(const QString& folder);
  // Puts the keyboard focus back in the message box once a dialog has closed or a file has been
  // dropped: what the user types next is a message, not a key for the Browse button.
  void FocusMessageBox();

  // Bars by number: 1 to 3 for the upload slots, 4 to 6 for the download slots.
  QProgressBar& Bar(int number) const;
  // The whole log's exact text, lines ending in CR LF; the view shows its newest lines.
  QString LogText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;
  // Closing while files move asks the core first.
  void closeEvent(QCloseEvent* event) override;
  // Escape opens the menu of the newest transfer's bar, so a key reaches the cancel too.
  void keyPressEvent(QKeyEvent* event) override;
  // Files dragged from a file manager onto the chat screen are sent as if chosen with Browse.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildWaitingScreen();
  void BuildNicknamePrompt();
  void BuildChatScreen();
  void BuildSlots();
  void SetFocusOrder();
  // The fixed caption, behind the count of unread news while there are any.
  void ShowCaption();
  // The user clicked a notification of this window's.
  void BringToFront();
  void CentreOnScreen();
  void Clear();
  bool TakesDrops() const;
  // The cancel menu of bar 1 to 6 at `at` (global), and for Escape that of the bar shown last of
  // those still shown: false when none is.
  void ShowCancelMenu(int bar, const QPoint& at);
  bool ShowNewestCancelMenu();
  // Watches the bars for their right click and for the order they are shown in.
  bool FilterBarEvent(QObject* watched, QEvent* event);

  FormHandlers* handlers_ = nullptr;
  std::function<void(const QString&)> keepNickname_;
  bool shownBefore_ = false;
  int unread_ = 0;
  bool desktopNotifications_ = true;

  QLabel* lblGiris_;
  QLabel* lblRumuz_;
  QLineEdit* txtRumuz_;
  LogView* txtMesajlar_;
  QLabel* lblMesaj_;
  QLineEdit* txtMesaj_;
  QPushButton* btnGozat_;
  QPushButton* btnTemizle_;
  QLabel* lblupload_;
  QLabel* lblDownload_;
  std::array<QLabel*, 6> slotLabels_{};
  std::array<QProgressBar*, 6> bars_{};
  std::array<std::uint64_t, 6> barShownAt_{};  // by bar: when it was last shown, by a count of showings
  std::uint64_t barShowings_ = 0;
  QStatusBar* statusBar1_;
  FolderLink* folderLink_;
  DesktopNotifier* notifier_;
};
