#pragma once

#include <cstdint>
#include <string_view>

// Progress bars by number: 1 to 3 belong to upload slots 1 to 3, 4 to 6 to download slots 1 to 3.
inline constexpr int kUploadBar[3] = {1, 2, 3};
inline constexpr int kDownloadBar[3] = {4, 5, 6};

// What the exchange core asks of the main window. Implemented by Form1, and by fakes in tests.
class WindowOps {
 public:
  virtual void ShowNicknamePrompt() = 0;
  virtual void ShowChatScreen() = 0;
  // Appends one line (a wire string, Windows-1254) to the log; the window adds CR LF.
  virtual void LogAppend(std::string_view wireLine) = 0;
  // Sets bar 1..6 to the whole percentage count * 100 / size, only when that percentage changed.
  virtual void ShowProgress(int bar, std::int64_t count, std::int64_t size) = 0;

 protected:
  ~WindowOps() = default;
};
