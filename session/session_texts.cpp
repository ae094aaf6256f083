/*
 * Builds the session's Turkish texts as new strings, with no state kept between calls. The small
 * formatters feed the larger ones: RateText rounds and groups through ByteCount, and FileDetails
 * joins both with TimeLeftText into one description. ShortName counts and cuts by UTF-8 character,
 * not by byte, so a shortened name stays valid text.
 */
#include "session/session_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>

#include "transfer/progress_bar.h"

namespace {

constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 60 * kMinute;

std::string Part(std::int64_t count, const char* unit) { return std::to_string(count) + " " + unit; }

// In UTF-8 each byte after a character's first has the form 10xxxxxx, so a byte of any other form
// begins a character.
bool StartsCharacter(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) != 0x80; }

// The byte offset of character `index` in `text`, or its length.
std::size_t CharacterOffset(std::string_view text, std::size_t index) {
  std::size_t seen = 0;
  for (std::size_t at = 0; at < text.size(); ++at) {
    // seen grows only at first bytes, because && skips the increment otherwise. In "çay" the ç
    // takes two bytes, so index 1 gives offset 2.
    if (StartsCharacter(text[at]) && seen++ == index) return at;
  }
  return text.size();
}

std::string Baud(int rate) { return std::to_string(rate) + " baud"; }

std::string WithReason(std::string line, const std::string& reason) {
  return reason.empty() ? line : line + " (" + reason + ")";
}

}  // namespace

std::string ByteCount(std::int64_t bytes) {
  const std::string digits = std::to_string(bytes < 0 ? -bytes : bytes);
  std::string grouped = bytes < 0 ? "-" : "";
  for (std::size_t at = 0; at < digits.size(); ++at) {
    // A dot goes in wherever the digits still to come are a multiple of three: 1234567 gets one
    // before the 2 and one before the 5. The check on at keeps 123456 from starting with a dot.
    if (at > 0 && (digits.size() - at) % 3 == 0) grouped += '.';
    grouped += digits[at];
  }
  return grouped;
}

std::string RateText(double bytesPerSecond) { return ByteCount(std::llround(bytesPerSecond)) + " bayt/sn"; }

std::string TimeLeftText(std::int64_t bytes, double bytesPerSecond) {
  // Also keeps a zero rate out of the division below.
  if (bytesPerSecond < 1) return "kalan süre ölçülüyor";
  // Rounded up, so that time left never shows as 0 while bytes remain: 10 bytes at 4 per second
  // give 3 seconds.
  const auto seconds = static_cast<std::int64_t>(std::ceil(static_cast<double>(bytes) / bytesPerSecond));
  std::string left;
  if (seconds >= kHour) {
    // Seconds are dropped from an hour on: 3959 seconds read "1 sa 5 dk".
    left = Part(seconds / kHour, "sa") + " " + Part(seconds % kHour / kMinute, "dk");
  } else if (seconds >= kMinute) {
    left = Part(seconds / kMinute, "dk") + " " + Part(seconds % kMinute, "sn");
  } else {
    left = Part(seconds, "sn");
  }
  return left + " kaldı";
}

std::string ShrinkText(double factor) {
  // Written as a negated comparison so that NaN gives the empty text too.
  if (!(factor >= 1.05)) return {};
  // Rounding to whole tenths first lets integer division and remainder supply both digits: 3.37
  // becomes 34, then "3,4".
  const std::int64_t tenths = std::llround(factor * 10);
  return "sıkıştırma ×" + std::to_string(tenths / 10) + "," + std::to_string(tenths % 10);
}

std::string ShortName(std::string_view name, std::size_t most) {
  const auto characters = static_cast<std::size_t>(std::count_if(name.begin(), name.end(), StartsCharacter));
  // Below 2 there is no room for a character beside the ellipsis, and with 0 the unsigned most - 1
  // would wrap around.
  if (characters <= most || most < 2) return std::string(name);
  // The ellipsis takes one character, the end a third of the rest and the start what remains. With
  // most 10 that is 6 + 1 + 3, so "abcdefghij.txt" becomes "abcdef…txt".
  const std::size_t tail = (most - 1) / 3;
  const std::size_t head = most - 1 - tail;
  return std::string(name.substr(0, CharacterOffset(name, head))) + "…" +
         std::string(name.substr(CharacterOffset(name, characters - tail)));
}

std::string FileDetails(const FileFigures& file, std::string_view separator) {
  const std::string sep(separator);
  return std::string(file.name) + sep + "%" + std::to_string(ProgressPercent(file.done, file.size)) + " · " +
         ByteCount(file.done) + " / " + ByteCount(file.size) + " bayt" + sep + RateText(file.bytesPerSecond) + " · " +
         TimeLeftText(file.size - file.done, file.bytesPerSecond);
}

std::string RateReportLine(const RateReport& report) {
  switch (report.outcome) {
    case RateReport::Outcome::Raised:
      return "[DEBUG] Hat hızı " + Baud(report.tried) + "'a yükseltildi";
    case RateReport::Outcome::NotCarried:
      return WithReason("[DEBUG] " + Baud(report.tried) + " denendi, hat bu hızı taşımadı: " + Baud(report.rate) +
                            "'da kalındı",
                        report.reason);
    case RateReport::Outcome::PortRefused:
      return "[DEBUG] " + Baud(report.tried) + " denenemedi (" + report.reason + "): " + Baud(report.rate) + "'da kalındı";
    case RateReport::Outcome::PeerSilent:
      return WithReason("[DEBUG] " + Baud(report.tried) + "'da karşı taraf duyulmuyor: " + Baud(report.rate) + "'a dönüldü",
                        report.reason);
  }
  return {};
}

std::string FastModeStatus(int lineRate) {
  constexpr char kFastStatus[] = "Hızlı mod";
  return lineRate > 0 ? std::string(kFastStatus) + " · " + Baud(lineRate) : kFastStatus;
}

std::string LinkLostLine(std::string_view clock) {
  return "[DEBUG] Karşı tarafla bağlantı koptu (" + std::string(clock) + "): karşı taraf bekleniyor";
}

std::string WaitingStatus(std::string_view clock) {
  return "Karşı taraf bekleniyor · bağlantı " + std::string(clock) + " itibarıyla yok";
}

std::string NoLinkFileLine(std::string_view path) {
  return "[DEBUG] Bağlantı yok: " + std::string(path) + " gönderilemedi";
}

std::string ClockTime(std::chrono::system_clock::time_point at) {
  const std::time_t seconds = std::chrono::system_clock::to_time_t(at);
  std::tm local{};
  localtime_r(&seconds, &local);
  // sizeof counts the terminating null, which strftime needs room for as well.
  std::array<char, sizeof "23:59:59"> text{};
  std::strftime(text.data(), text.size(), "%H:%M:%S", &local);
  return text.data();
}
