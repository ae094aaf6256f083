#pragma once

#include "ui/toolkit.h"

// A slot's bar as the slot starts: back at 0 from its last file, then shown.
inline void ShowBarAtZero(Toolkit& toolkit, int bar) {
  toolkit.SetBarValue(bar, 0);
  toolkit.SetBarVisible(bar, true);
}
