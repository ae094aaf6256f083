#include "serial/line_rate.h"

#include <cstdlib>
#include <string>

namespace {

// An 8N1 receiver samples the stop bit 9.5 bit times after the start edge, so the two ends' rates
// may differ by about 5 % in all before characters break. A driver's rounding of up to 2 % leaves
// the rest to the other end's clock.
constexpr double kRoundingTolerance = 0.02;

}  // namespace

Result<int> JudgeRateAnswer(std::string_view device, int asked, RateAnswer answer) {
  const auto refusal = [&](int error, std::string set) {
    return Failure{
        .kind = Failure::Kind::Rate, .errorNumber = error, .subject = std::string(device), .detail = std::move(set)};
  };
  if (answer.error != 0) return refusal(answer.error, "");
  if (std::abs(answer.readBack - asked) > kRoundingTolerance * asked) {
    return refusal(0, std::to_string(answer.readBack));
  }
  return answer.readBack;
}
