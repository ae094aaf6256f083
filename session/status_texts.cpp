/*
 * Formats the figures of a file transfer as Turkish text. FileDetails puts the line together from
 * the other functions: ByteCount groups digits, RateText adds the unit to a rounded rate, and
 * TimeLeftText works from the bytes not yet done.
 */
#include "session/status_texts.h"

#include <cmath>

#include "transfer/progress_bar.h"

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;

std::string Part(std::int64_t count, const char* unit) { return std::to_string(count) + " " + unit; }

}  // namespace

std::string ByteCount(std::int64_t bytes) {
  const std::string digits = std::to_string(bytes < 0 ? -bytes : bytes);
  std::string grouped = bytes < 0 ? "-" : "";
  for (std::size_t at = 0; at < digits.size(); ++at) {
    // Counts the digits from the right: 45000 gets its dot at index 2, where three remain.
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped += '.';
    grouped += digits[at];
  }
  return grouped;
}

std::string RateText(double bytesPerSecond) { return ByteCount(std::llround(bytesPerSecond)) + " bayt/sn"; }

std::string TimeLeftText(std::int64_t bytes, double bytesPerSecond) {
  if (bytesPerSecond < 1) return "kalan süre ölçülüyor";
  // A started second counts as whole, so 119.2 seconds become 120 and read "2 dk 0 sn".
  const auto seconds = static_cast<std::int64_t>(std::ceil(static_cast<double>(bytes) / bytesPerSecond));
  std::string left;
  if (seconds >= kHour) {
    left = Part(seconds / kHour, "sa") + " " + Part(seconds % kHour / kMinute, "dk");
  } else if (seconds >= kMinute) {
    left = Part(seconds / kMinute, "dk") + " " + Part(seconds % kMinute, "sn");
  } else {
    left = Part(seconds, "sn");
  }
  return left + " kaldı";
}

std::string FileDetails(const FileFigures& file, std::string_view separator) {
  // Used twice, so a line break as separator gives three lines: name, progress, then rate with
  // time left.
  const std::string sep(separator);
  return std::string(file.name) + sep + "%" + std::to_string(ProgressPercent(file.done, file.size)) + " · " +
         ByteCount(file.done) + " / " + ByteCount(file.size) + " bayt" + sep + RateText(file.bytesPerSecond) + " · " +
         TimeLeftText(file.size - file.done, file.bytesPerSecond);
}
