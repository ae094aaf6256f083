#pragma once

#include <string>

// Every text the program writes outside its window, in one place: the help, the version, the
// command line's refusals and the warnings on standard error. The window's texts are the layers'.

std::string HelpText(const std::string& program);
std::string VersionText();

// The command line's refusals.
std::string InvalidRateRefusal(const std::string& option, const std::string& text, int lowest, int highest);
std::string NeedsValueRefusal(const std::string& option);
std::string UnknownOptionRefusal(const std::string& option);
std::string ExtraArgumentRefusal(const std::string& argument);
inline constexpr char kCableWithPortRefusal[] =
    "--virtual-cable, --port, --baud, --ignore-cts ve --choose-port ile birlikte kullanılamaz";
inline constexpr char kCableBaudWithoutCableRefusal[] = "--cable-baud yalnızca --virtual-cable ile kullanılır";
// A refusal as standard error shows it, with where `program` tells more.
std::string RefusalMessage(const std::string& refusal, const std::string& program);

// Warnings on standard error: the settings file `file` could not be read or saved, and Qt's Turkish
// translation is not in `folder`.
std::string SettingsUnreadableWarning(const std::string& file);
std::string SettingsUnsavedWarning(const std::string& file);
std::string QtTranslationMissingWarning(const std::string& folder);

// The few texts of Qt's open-file dialog that Qt's own Turkish translation leaves in English.
struct QtTextInTurkish {
  const char* english;
  const char* turkish;
};
inline constexpr QtTextInTurkish kFileTypeTexts[] = {
    {"Folder", "Klasör"}, {"Drive", "Sürücü"}, {"File", "Dosya"}, {"%1 File", "%1 dosyası"},
    {"Shortcut", "Kısayol"}, {"Alias", "Takma ad"}, {"Unknown", "Bilinmeyen"},
};
