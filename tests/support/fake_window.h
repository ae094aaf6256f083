#pragma once

#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "ports/toolkit.h"
#include "ports/window_ops.h"

// A window without Qt: the log as a list of lines, the entry boxes as strings, the screen as a name.
class FakeWindow final : public WindowOps, public Toolkit {
 public:
  void ShowNicknamePrompt() override { promptShown = true; ++promptCount; }
  void ShowChatScreen() override { promptShown = false; chatShown = true; }
  void LogAppend(std::string_view line) override {
    log.emplace_back(line);
    if (duringLog) duringLog();
  }
  std::string NickBoxText() const override { return nickBox; }
  void ClearNickBox() override { nickBox.clear(); }
  std::string MessageBoxText() const override { return messageBox; }
  void ClearMessageBox() override { messageBox.clear(); }
  void ShowStatus(std::string_view text) override { status = text; }
  void ShowBarDetails(int bar, std::string_view text) override { barDetails[bar] = text; }
  void TellNews(const WindowNews& told) override { news.push_back(told); }

  // Toolkit: dialogs answered from a queue; the process end is only recorded.
  std::string ChooseFile(std::string_view title) override {
    dialogTitles.emplace_back(title);
    if (duringDialog) duringDialog();
    if (fileAnswers.empty()) return {};
    std::string answer = fileAnswers.front();
    fileAnswers.pop_front();
    return answer;
  }
  void ShowMessage(std::string_view text) override { messages.emplace_back(text); }
  bool Confirm(std::string_view text, std::string_view confirm, std::string_view cancel) override {
    questions.push_back(std::string(text) + " [" + std::string(confirm) + "] [" + std::string(cancel) + "]");
    if (duringDialog) duringDialog();
    return confirmAnswer;
  }
  int BarValue(int bar) const override { return bars[bar].value; }
  void SetBarValue(int bar, int value) override {
    bars[bar].value = value;
    ++bars[bar].writes;
  }
  void SetBarVisible(int bar, bool visible) override { bars[bar].visible = visible; }
  void EndProcess() override { ended = true; }

  struct Bar {
    int value = 0;
    bool visible = false;
    int writes = 0;
  };
  std::array<Bar, 7> bars{};  // 1..6
  std::array<std::string, 7> barDetails{};
  std::vector<WindowNews> news;
  std::vector<std::string> log;
  std::string nickBox, messageBox, status;
  bool promptShown = false, chatShown = false, ended = false;
  bool confirmAnswer = false;
  std::vector<std::string> questions;
  int promptCount = 0;
  std::deque<std::string> fileAnswers;
  std::function<void()> duringLog;  // runs inside LogAppend, as a nested event loop would
  std::function<void()> duringDialog;  // runs inside ChooseFile, as the dialog's own event loop would
  std::vector<std::string> dialogTitles, messages;
};
