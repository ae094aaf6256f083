#pragma once

class Form1;
class Toolkit;

// Loads the window, which opens the link. When the link cannot be opened, says so on standard error
// and in a message box (device and reason), and returns false: the program cannot work without it.
bool LoadOrReport(Form1& form, Toolkit& toolkit);
