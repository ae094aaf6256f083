/*
 * Turns a failed window load into words, on standard error and, through LoadOrReport, in a message
 * box too.
 */
#include "app/load_or_report.h"

#include <iostream>

#include "ports/toolkit.h"
#include "serial/polled_link.h"
#include "ui/form1.h"

// An empty result means success, which is why LoadOrReport negates it.
std::optional<std::string> LoadOrFailure(Form1& form, const PolledLink& link) {
  const Result<void> loaded = form.Load();
  if (loaded) return std::nullopt;
  std::string text = link.FailureText(loaded.failure());
  std::cerr << "seriaktar: " << text << '\n';
  return text;
}

bool LoadOrReport(Form1& form, const PolledLink& link, Toolkit& toolkit) {
  const std::optional<std::string> failure = LoadOrFailure(form, link);
  if (failure) toolkit.ShowMessage(*failure);
  return !failure;
}
