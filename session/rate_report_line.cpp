/*
 * Turns the outcome of a line rate try into one log line, naming the tried rate and, unless it was
 * raised, the rate the line runs at now.
 */
#include "session/rate_report_line.h"

namespace {

std::string Baud(int rate) { return std::to_string(rate) + " baud"; }

std::string WithReason(std::string line, const std::string& reason) {
  return reason.empty() ? line : line + " (" + reason + ")";
}

}  // namespace

std::string RateReportLine(const RateReport& report) {
  // Without a reason, NotCarried with tried 115200 and rate 9600 ends in "9600 baud'da kalındı"
  // and gets no parentheses.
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
  // Reached only when outcome holds none of the listed values.
  return {};
}
