/*
 * Turns a Qt key into a Windows virtual-key code. Digits, letters and function keys are worked out
 * from their ranges; other keys are looked up in a fixed table, and a miss falls back to
 * kVkPacket.
 */
#include "ui/virtual_key.h"

#include <QKeyEvent>
#include <unordered_map>

#include "ports/form_handlers.h"

namespace {

constexpr int kVkPacket = 0xE7;
constexpr int kVkNumpad0 = 0x60;
constexpr int kVkF1 = 0x70;

const std::unordered_map<int, int>& NamedKeys() {
  // Built once and shared, so find() and end() in VirtualKeyCode refer to the same map. Qt reports
  // Shift+Tab as Key_Backtab, hence its entry beside Key_Tab.
  static const std::unordered_map<int, int> keys = {
      {Qt::Key_Backspace, kKeyBackspace},
      {Qt::Key_Tab, 0x09},
      {Qt::Key_Backtab, 0x09},
      {Qt::Key_Clear, 0x0C},
      {Qt::Key_Return, kKeyEnter},
      {Qt::Key_Enter, kKeyEnter},
      {Qt::Key_Shift, 0x10},
      {Qt::Key_Control, 0x11},
      {Qt::Key_Alt, 0x12},
      {Qt::Key_AltGr, 0x12},
      {Qt::Key_Pause, 0x13},
      {Qt::Key_CapsLock, 0x14},
      {Qt::Key_Escape, 0x1B},
      {Qt::Key_Space, 0x20},
      {Qt::Key_PageUp, 0x21},
      {Qt::Key_PageDown, 0x22},
      {Qt::Key_End, 0x23},
      {Qt::Key_Home, 0x24},
      {Qt::Key_Left, 0x25},
      {Qt::Key_Up, 0x26},
      {Qt::Key_Right, 0x27},
      {Qt::Key_Down, 0x28},
      {Qt::Key_Print, 0x2C},
      {Qt::Key_Insert, 0x2D},
      {Qt::Key_Delete, 0x2E},
      {Qt::Key_Meta, 0x5B},
      {Qt::Key_Menu, 0x5D},
      {Qt::Key_NumLock, 0x90},
      {Qt::Key_ScrollLock, 0x91},
      {Qt::Key_Plus, 0xBB},
      {Qt::Key_Comma, 0xBC},
      {Qt::Key_Minus, 0xBD},
      {Qt::Key_Period, 0xBE},
  };
  return keys;
}

}  // namespace

int VirtualKeyCode(const QKeyEvent& event) {
  const int key = event.key();
  if (key >= Qt::Key_0 && key <= Qt::Key_9) {
    // Qt's digit codes equal the Windows ones, so only the keypad's are shifted: keypad 7 gives
    // 0x60 + 7 = 0x67, while the main row's 7 stays 0x37.
    return event.modifiers().testFlag(Qt::KeypadModifier) ? kVkNumpad0 + (key - Qt::Key_0) : key;
  }
  if (key >= Qt::Key_A && key <= Qt::Key_Z) return key;
  // F5 is four past F1, so it gives 0x70 + 4 = 0x74.
  if (key >= Qt::Key_F1 && key <= Qt::Key_F24) return kVkF1 + (key - Qt::Key_F1);
  const auto named = NamedKeys().find(key);
  return named != NamedKeys().end() ? named->second : kVkPacket;
}
