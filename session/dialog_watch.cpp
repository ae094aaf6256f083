#include "session/dialog_watch.h"

#include <utility>

std::string DialogWatch::ChooseFile(std::string_view title) {
  const bool wasOpen = std::exchange(open_, true);
  std::string chosen = toolkit_.ChooseFile(title);
  open_ = wasOpen;
  return chosen;
}

void DialogWatch::ShowMessage(std::string_view text) {
  const bool wasOpen = std::exchange(open_, true);
  toolkit_.ShowMessage(text);
  open_ = wasOpen;
}
