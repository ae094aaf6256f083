#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fast/rate_change.h"

// Every text the session shows: its message boxes, its log lines and the status bar.

inline constexpr char kPeerGoneMessage[] = "Karşıdaki uygulama sonlandı. Programı sonlandırıyorum... !";
inline constexpr char kCloseQuestion[] = "Dosya aktarımı sürüyor. Yine de kapatılsın mı?";
inline constexpr char kCloseAnyway[] = "Yine de kapat";
inline constexpr char kDoNotClose[] = "Vazgeç";

inline constexpr char kSwitchedLine[] = "[DEBUG] Karşı taraf da SeriAktar: hızlı moda geçildi";

// A run in the fast mode whose peer stops being heard waits for it. `clock` is the time of day the
// link was lost ("14:02:11", ClockTime).
std::string LinkLostLine(std::string_view clock);
std::string WaitingStatus(std::string_view clock);
inline constexpr char kLinkBackLine[] = "[DEBUG] Karşı tarafla bağlantı yeniden kuruldu";
// What the user asks for while the link is lost is refused; nothing of it is lost (the text stays
// in its box).
inline constexpr char kNoLinkMessageLine[] = "[DEBUG] Bağlantı yok: mesaj gönderilemedi";
inline constexpr char kNoLinkBrowseLine[] = "[DEBUG] Bağlantı yok: dosya gönderilemedi";
std::string NoLinkFileLine(std::string_view path);
// The local time of day of `at`, "14:02:11".
std::string ClockTime(std::chrono::system_clock::time_point at);
// The log line that tells the user what became of a try of another line rate.
std::string RateReportLine(const RateReport& report);

// The status bar opens with the protocol. Every run begins in the legacy protocol; the fast mode
// shows its own text once it takes over, with the line rate when it knows it (0: it does not).
inline constexpr char kLegacyStatus[] = "Eski protokol";
std::string FastModeStatus(int lineRate);
// Which way files move: from this end, to this end.
inline constexpr char kOutgoingWay[] = "giden";
inline constexpr char kIncomingWay[] = "gelen";

// The texts of the status bar and the bars' tooltips while files move, in Turkish: numbers grouped
// by dots, a percentage with its sign in front.

// 1234567 gives "1.234.567".
std::string ByteCount(std::int64_t bytes);
// "5.601 bayt/sn".
std::string RateText(double bytesPerSecond);
// How long `bytes` take at `bytesPerSecond`: "1 sa 5 dk kaldı", "3 dk 12 sn kaldı", "12 sn kaldı";
// without a rate yet, that the time is still being measured.
std::string TimeLeftText(std::int64_t bytes, double bytesPerSecond);

// How many times smaller file data are on the line, with a decimal comma: "sıkıştırma ×3,4";
// empty when they shrink by less than a twentieth.
std::string ShrinkText(double factor);

// `name` held to `most` characters (UTF-8), its middle left out: the start and the extension tell
// a file best.
std::string ShortName(std::string_view name, std::size_t most);

// One file: its name, share, bytes done of its size, rate and time left; `separator` goes between
// the parts (a line break in a tooltip).
struct FileFigures {
  std::string_view name;
  std::int64_t done = 0;
  std::int64_t size = 0;
  double bytesPerSecond = 0;
};
std::string FileDetails(const FileFigures& file, std::string_view separator);
