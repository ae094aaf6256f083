#include "transfer/download_names.h"

namespace {

// The number of bytes of the control character that starts at `at` (C0 and DEL take one byte, C1
// two in UTF-8), or 0 when none starts there.
std::size_t ControlLength(std::string_view name, std::size_t at) {
  const auto byte = static_cast<unsigned char>(name[at]);
  if (byte < 0x20 || byte == 0x7F) return 1;
  if (byte == 0xC2 && at + 1 < name.size()) {
    const auto next = static_cast<unsigned char>(name[at + 1]);
    if (next >= 0x80 && next <= 0x9F) return 2;
  }
  return 0;
}

}  // namespace

std::string LastComponent(std::string_view announced) {
  const std::size_t separator = announced.find_last_of("\\/");
  return std::string(separator == std::string_view::npos ? announced : announced.substr(separator + 1));
}

bool IsStorableName(std::string_view name) {
  // "." and "..", and hidden files: a peer must not replace a shell's start-up file such as
  // .bashrc when the program runs in a home folder. The program sends no hidden file either.
  if (name.empty() || name.front() == '.') return false;
  for (std::size_t at = 0; at < name.size(); ++at) {
    if (ControlLength(name, at) != 0) return false;
  }
  return true;
}

std::string ShownName(std::string_view name) {
  std::string shown;
  for (std::size_t at = 0; at < name.size();) {
    const std::size_t control = ControlLength(name, at);
    shown += control != 0 ? '?' : name[at];
    at += control != 0 ? control : 1;
  }
  return shown;
}

std::string NumberedName(std::string_view name, int number) {
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = dot == std::string_view::npos || dot == 0 ? name.size() : dot;
  return std::string(name.substr(0, stem)) + " (" + std::to_string(number) + ")" +
         std::string(name.substr(stem));
}
