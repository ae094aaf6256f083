/*
 * Passes each dialog call on to the wrapped toolkit and holds open_ true until that call returns.
 */
#include "session/dialog_watch.h"

#include <utility>

std::string DialogWatch::ChooseFile(std::string_view title) {
  const bool wasOpen = std::exchange(open_, true);
  std::string chosen = toolkit_.ChooseFile(title);
  // Puts back the earlier value rather than false: when a dialog opened inside another one closes,
  // open_ stays true for the outer one.
  open_ = wasOpen;
  return chosen;
}

void DialogWatch::ShowMessage(std::string_view text) {
  const bool wasOpen = std::exchange(open_, true);
  toolkit_.ShowMessage(text);
  open_ = wasOpen;
}

bool DialogWatch::Confirm(std::string_view text, std::string_view confirm, std::string_view cancel) {
  const bool wasOpen = std::exchange(open_, true);
  const bool confirmed = toolkit_.Confirm(text, confirm, cancel);
  open_ = wasOpen;
  return confirmed;
}
