#include "transfer/download_names.h"

#include <algorithm>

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

constexpr char kReplacement[] = "\xEF\xBF\xBD";  // U+FFFD

// The bytes of a sequence that begins with `lead`, or 0 for a byte that begins none.
std::size_t LengthByLead(unsigned char lead) {
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  if (lead >= 0xF0 && lead <= 0xF4) return 4;
  return 0;
}

// The length of the well-formed UTF-8 sequence that starts at `at`, or 0.
std::size_t SequenceLength(std::string_view text, std::size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  const std::size_t length = LengthByLead(lead);
  if (length == 1) return 1;
  if (length == 0 || at + length > text.size()) return 0;
  // The second byte's range rules out overlong forms, surrogates and code points above U+10FFFF.
  const auto second = static_cast<unsigned char>(text[at + 1]);
  const unsigned char low = lead == 0xE0 ? 0xA0 : lead == 0xF0 ? 0x90 : 0x80;
  const unsigned char high = lead == 0xED ? 0x9F : lead == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return 0;
  for (std::size_t next = 2; next < length; ++next) {
    if ((static_cast<unsigned char>(text[at + next]) & 0xC0) != 0x80) return 0;
  }
  return length;
}

}  // namespace

std::string WellFormedUtf8(std::string_view text) {
  std::string out;
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = SequenceLength(text, at);
    if (length == 0) {
      out += kReplacement;
      ++at;
    } else {
      out.append(text.substr(at, length));
      at += length;
    }
  }
  return out;
}

std::string LastComponent(std::string_view announced) {
  const std::size_t separator = announced.find_last_of("\\/");
  return std::string(separator == std::string_view::npos ? announced : announced.substr(separator + 1));
}

std::string StoredPath(std::string_view announced) {
  const bool relative = !announced.starts_with('/') && announced.find('\\') == std::string_view::npos;
  return relative ? std::string(announced) : LastComponent(announced);
}

bool IsStorablePath(std::string_view path) {
  for (std::size_t start = 0;;) {
    const std::size_t end = std::min(path.find('/', start), path.size());
    if (!IsStorableName(path.substr(start, end - start))) return false;
    if (end == path.size()) return true;
    start = end + 1;
  }
}

bool IsStorableName(std::string_view name) {
  // "." and "..", and hidden files: a peer must not replace a shell's start-up file such as
  // .bashrc when the program runs in a home folder. The program sends no hidden file either.
  if (name.empty() || name.front() == '.' || name.size() > kLongestName) return false;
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
  const std::size_t separator = name.rfind('/');
  const std::size_t leaf = separator == std::string_view::npos ? 0 : separator + 1;
  const std::size_t dot = name.rfind('.');
  const std::size_t stem = dot == std::string_view::npos || dot <= leaf ? name.size() : dot;
  return std::string(name.substr(0, stem)) + " (" + std::to_string(number) + ")" +
         std::string(name.substr(stem));
}
