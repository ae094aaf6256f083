#pragma once

#include <string>
#include <string_view>

#include "ports/toolkit.h"

// The toolkit as the chat and the transfer see it, which tells the session while one of their modal
// dialogs is open: the dialog's nested event loop keeps delivering the link's notifications and the
// timers, and the fast mode keeps the line going meanwhile.
class DialogWatch final : public Toolkit {
 public:
  explicit DialogWatch(Toolkit& toolkit) : toolkit_(toolkit) {}

  bool open() const { return open_; }

  std::string ChooseFile(std::string_view title) override;
  void ShowMessage(std::string_view text) override;
  bool Confirm(std::string_view text, std::string_view confirm, std::string_view cancel) override;
  int BarValue(int bar) const override { return toolkit_.BarValue(bar); }
  void SetBarValue(int bar, int value) override { toolkit_.SetBarValue(bar, value); }
  void SetBarVisible(int bar, bool visible) override { toolkit_.SetBarVisible(bar, visible); }
  void EndProcess() override { toolkit_.EndProcess(); }

 private:
  Toolkit& toolkit_;
  bool open_ = false;
};
