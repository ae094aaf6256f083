#pragma once

#include <QString>
#include <string_view>

// The core hands the window UTF-8 text.
inline QString FromUtf8(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}
