#pragma once

#include <QWidget>
#include <array>

#include "ports/window_ops.h"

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
  // before the window is first shown.
  void Load();

  void ShowNicknamePrompt() override;
  void ShowChatScreen() override;
  void LogAppend(std::string_view line) override;
  // An empty file (size 0) shows a full bar: all of nothing has arrived.
  std::string NickBoxText() const override;
  void ClearNickBox() override;
  std::string MessageBoxText() const override;
  void ClearMessageBox() override;
  void ShowStatus(std::string_view text) override;

  // Bars by number: 1 to 3 for the upload slots, 4 to 6 for the download slots.
  QProgressBar& Bar(int number) const;
  // The whole log's exact text, lines ending in CR LF; the view shows its newest lines.
  QString LogText() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Files dragged from a file manager onto the chat screen are sent as if chosen with Browse.
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void BuildWaitingScreen();
  void BuildNicknamePrompt();
  void BuildChatScreen();
  void BuildSlots();
  void SetFocusOrder();
  void CentreOnScreen();
  void Clear();
  bool TakesDrops() const;

  FormHandlers* handlers_ = nullptr;
  bool shownBefore_ = false;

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
  QStatusBar* statusBar1_;
};
