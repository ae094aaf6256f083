#include "app/load_or_report.h"

#include <iostream>

#include "ports/serial_link.h"
#include "ports/toolkit.h"
#include "ui/form1.h"

bool LoadOrReport(Form1& form, Toolkit& toolkit) {
  try {
    form.Load();
    return true;
  } catch (const LinkError& error) {
    std::cerr << "seriaktar: " << error.what() << '\n';
    toolkit.ShowMessage(error.what());
    return false;
  }
}
