#include "app/load_or_report.h"

#include <iostream>

#include "ports/serial_link.h"
#include "ports/toolkit.h"
#include "ui/form1.h"

std::optional<std::string> LoadOrFailure(Form1& form) {
  try {
    form.Load();
    return std::nullopt;
  } catch (const LinkError& error) {
    std::cerr << "seriaktar: " << error.what() << '\n';
    return error.what();
  }
}

bool LoadOrReport(Form1& form, Toolkit& toolkit) {
  const std::optional<std::string> failure = LoadOrFailure(form);
  if (failure) toolkit.ShowMessage(*failure);
  return !failure;
}
