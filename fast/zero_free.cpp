/*
 * Rewrites data without zero bytes and back: each run goes out behind a nonzero value it lacks,
 * which takes the place of its zeros.
 */
#include "fast/zero_free.h"

#include <algorithm>
#include <array>

namespace {

char AbsentValue(std::string_view run) {
  std::array<bool, 256> present{};
  for (const char c : run) present[static_cast<unsigned char>(c)] = true;
  // Skips zero itself; a run of at most 254 bytes cannot use up the 255 others.
  const auto absent = std::find(present.begin() + 1, present.end(), false);
  return static_cast<char>(absent - present.begin());
}

}  // namespace

void ZeroFreeEncode(std::string_view data, std::string& out) {
  for (std::size_t at = 0; at < data.size(); at += kZeroFreeRun) {
    const std::string_view run = data.substr(at, kZeroFreeRun);
    // The run 01 00 02 goes out as 03 01 03 02.
    const char stand = AbsentValue(run);
    out.push_back(stand);
    for (const char c : run) out.push_back(c == '\0' ? stand : c);
  }
}

std::string ZeroFreeDecode(std::string_view encoded) {
  std::string data;
  data.reserve(encoded.size());
  for (std::size_t at = 0; at < encoded.size(); at += kZeroFreeRun + 1) {
    // A lone last byte gives an empty run, not an exception.
    const std::string_view run = encoded.substr(at + 1, kZeroFreeRun);
    const char stand = encoded[at];
    for (const char c : run) data.push_back(c == stand ? '\0' : c);
  }
  return data;
}
