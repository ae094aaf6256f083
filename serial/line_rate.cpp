#include "serial/line_rate.h"

#include <cerrno>
#include <cstdlib>

#include "posix/errno_reason.h"

namespace {

// An 8N1 receiver samples the stop bit 9.5 bit times after the start edge, so the two ends' rates
// may differ by about 5 % in all before characters break. A driver's rounding of up to 2 % leaves
// the rest to the other end's clock.
constexpr double kRoundingTolerance = 0.02;

std::string RateOf(std::string_view device, int baud) {
  return std::string(device) + ", " + std::to_string(baud) + " baud";
}

// EINVAL is what a driver answers for a rate it has no divisor for; that it is not a serial port at
// all was found when the port was opened.
std::string RefusalReason(int error) {
  if (error == EINVAL) return "sürücü bu hızı kabul etmiyor";
  return ErrnoReason(error, ReasonSubject::Device);
}

}  // namespace

RateVerdict JudgeRateAnswer(std::string_view device, int asked, RateAnswer answer) {
  const std::string failurePrefix = "Seri port hızı ayarlanamadı: " + RateOf(device, asked) + ": ";
  if (answer.error != 0) return {failurePrefix + RefusalReason(answer.error) + ".", ""};
  if (answer.readBack == asked) return {};
  const std::string got = "sürücü " + std::to_string(answer.readBack) + " baud ayarladı";
  if (std::abs(answer.readBack - asked) > kRoundingTolerance * asked) return {failurePrefix + got + ".", ""};
  return {"", RateOf(device, asked) + " istendi; " + got + "."};
}
