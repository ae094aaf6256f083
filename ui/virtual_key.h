#pragma once

class QKeyEvent;

// The Windows virtual-key code of a key press: Return and keypad Enter give 13, Backspace 8, letters
// and digits their capitals' codes, and so on. A key without a code of its own (a Turkish letter,
// punctuation) gives VK_PACKET, never 0.
int VirtualKeyCode(const QKeyEvent& event);
