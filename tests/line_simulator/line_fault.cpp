/*
 * Turns the text of a control command into a LineFault with its duration in nanoseconds.
 * ParseControl splits the command into words, picks a branch by the first word and the word count,
 * and leaves end names and durations to EndOf and FaultDuration. What no branch accepts falls
 * through to one message in `why`.
 */
#include "tests/line_simulator/line_fault.h"

#include <charconv>
#include <cmath>
#include <sstream>
#include <vector>

std::optional<std::int64_t> FaultDuration(const std::string& text) {
  double ms = 0;
  const char* end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, ms);
  // The range test is negated so that NaN, which from_chars reads from "nan", is refused too;
  // `stop != end` refuses trailing text, as in "5ms".
  if (error != std::errc() || stop != end || !(ms > 0 && ms <= kLongestFaultMs)) return std::nullopt;
  return MillisecondsToNanos(ms);
}

namespace {

std::vector<std::string> WordsOf(std::string_view command) {
  std::istringstream stream{std::string(command)};
  std::vector<std::string> words;
  for (std::string word; stream >> word;) words.push_back(word);
  return words;
}

}  // namespace

std::int64_t MillisecondsToNanos(double ms) { return std::llround(ms * 1e6); }

std::optional<int> EndOf(std::string_view name) {
  if (name == "a") return 0;
  if (name == "b") return 1;
  return std::nullopt;
}

std::optional<LineFault> ParseControl(std::string_view command, std::string& why) {
  const std::vector<std::string> words = WordsOf(command);
  // A blank command has no words, and the empty verb matches no branch.
  const std::string verb = words.empty() ? "" : words[0];
  if (verb == "cut" && words.size() <= 2) {
    if (words.size() == 1) return LineFault{.kind = LineFault::Kind::Cut, .end = 0, .nanos = 0};
    // A refused duration, as in "cut 0", does not return here but goes on to the message at the
    // end.
    if (const auto nanos = FaultDuration(words[1])) return LineFault{.kind = LineFault::Kind::Cut, .end = 0, .nanos = *nanos};
  } else if (verb == "join" && words.size() == 1) {
    return LineFault{.kind = LineFault::Kind::Join, .end = 0, .nanos = 0};
  } else if (verb == "stats" && words.size() == 1) {
    return LineFault{.kind = LineFault::Kind::Statistics, .end = 0, .nanos = 0};
  } else if (verb == "vanish" && words.size() == 3) {
    const auto end = EndOf(words[1]);
    const auto nanos = FaultDuration(words[2]);
    if (end && nanos) return LineFault{.kind = LineFault::Kind::Vanish, .end = *end, .nanos = *nanos};
  }
  why = "unknown control '" + std::string(command) + "' (cut [MS], join, vanish a|b MS, stats)";
  return std::nullopt;
}
