#pragma once

#include <optional>
#include <string>

class Form1;
class Toolkit;

// Loads the window, which opens the link. When the link cannot be opened, says so on standard error
// and returns why (device and reason): the program cannot work without it.
std::optional<std::string> LoadOrFailure(Form1& form);

// The same, with the reason in a message box as well; false when the link could not be opened.
bool LoadOrReport(Form1& form, Toolkit& toolkit);
