/*
 * Checks the translation of Qt key events into Windows virtual key codes, one constructed event at
 * a time and without a window. The first test pins exact codes; the second only rules out the
 * values that would make an unmapped key look like no key, Enter or Backspace.
 */
#include "ui/virtual_key.h"

#include <gtest/gtest.h>

#include <QKeyEvent>

#include "ports/form_handlers.h"

namespace {

struct KeyCase {
  int qtKey;
  Qt::KeyboardModifiers modifiers;
  int code;
};

TEST(VirtualKey, KeysWithAWindowsCodeGetIt) {
  // The modifiers matter for digits: Key_7 gives '7' (0x37) from the main row but 0x67, which is
  // 0x60 + 7, from the keypad. Function keys count up from F1, so F12 is 0x70 + 11 = 0x7B.
  const KeyCase cases[] = {
      {Qt::Key_Return, Qt::NoModifier, kKeyEnter},    {Qt::Key_Enter, Qt::KeypadModifier, kKeyEnter},
      {Qt::Key_Backspace, Qt::NoModifier, kKeyBackspace}, {Qt::Key_Shift, Qt::ShiftModifier, 0x10},
      {Qt::Key_Control, Qt::ControlModifier, 0x11},  {Qt::Key_Left, Qt::NoModifier, 0x25},
      {Qt::Key_Delete, Qt::NoModifier, 0x2E},        {Qt::Key_Space, Qt::NoModifier, 0x20},
      {Qt::Key_A, Qt::NoModifier, 'A'},              {Qt::Key_Z, Qt::ShiftModifier, 'Z'},
      {Qt::Key_7, Qt::NoModifier, '7'},              {Qt::Key_7, Qt::KeypadModifier, 0x67},
      {Qt::Key_F1, Qt::NoModifier, 0x70},            {Qt::Key_F12, Qt::NoModifier, 0x7B},
  };
  for (const KeyCase& c : cases) {
    const QKeyEvent event(QEvent::KeyPress, c.qtKey, c.modifiers);
    EXPECT_EQ(VirtualKeyCode(event), c.code) << "Qt key " << c.qtKey;
  }
}

TEST(VirtualKey, EveryOtherKeyIsNeitherNoKeyNorEnterNorBackspace) {
  // Even Key_unknown and a Qt key of 0 must yield a nonzero code.
  for (const int qtKey : {int(Qt::Key_Ccedilla), int(Qt::Key_Odiaeresis), int(Qt::Key_Udiaeresis),
                          int(Qt::Key_unknown), 0, int(Qt::Key_Exclam), int(Qt::Key_QuoteDbl)}) {
    const QKeyEvent event(QEvent::KeyPress, qtKey, Qt::NoModifier);
    const int code = VirtualKeyCode(event);
    EXPECT_NE(code, 0) << "Qt key " << qtKey;
    EXPECT_NE(code, kKeyEnter) << "Qt key " << qtKey;
    EXPECT_NE(code, kKeyBackspace) << "Qt key " << qtKey;
  }
}

}  // namespace
