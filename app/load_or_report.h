#pragma once

#include <optional>
#include <string>

class Form1;
class PolledLink;
class Toolkit;

// Loads the window, which opens `link`. When the link cannot be opened, says so on standard error
// and returns why, in the link's words (device and reason): the program cannot work without it.
std::optional<std::string> LoadOrFailure(Form1& form, const PolledLink& link);

// The same, with the reason in a message box as well; false when the link could not be opened.
bool LoadOrReport(Form1& form, const PolledLink& link, Toolkit& toolkit);
