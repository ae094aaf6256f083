/*
 * Checks how a driver's answer to a requested line rate is judged and worded, with no port
 * involved. Each case hands JudgeRateAnswer an error number and the rate the driver reports; the
 * verdict then yields a failure text, a notice of a rounded rate, or neither when the rate is
 * exact.
 */
#include "serial/line_rate.h"

#include <gtest/gtest.h>

#include "serial/serial_texts.h"

#include <cerrno>
#include <ostream>

namespace {

// What a driver may answer for 250000 baud, which an on-board UART's clock cannot make and an FTDI
// adapter's can; none of it is seen on a pseudo-terminal, which takes every rate as it comes.
struct Answer {
  const char* what;
  RateAnswer answer;
  const char* failure;  // "" when the rate is taken
  const char* notice;
};

void PrintTo(const Answer& answer, std::ostream* out) { *out << answer.what; }

class RateVerdictTest : public ::testing::TestWithParam<Answer> {};

TEST_P(RateVerdictTest, NamesTheDeviceTheRateAndWhatTheDriverDid) {
  const Result<int> verdict = JudgeRateAnswer("/dev/ttyUSB0", 250000, GetParam().answer);
  const std::string failure = verdict ? "" : LineRateFailureText("/dev/ttyUSB0", 250000, verdict.failure());
  // A rate that is accepted but differs from the request is the only case in which a notice is
  // asked for.
  const bool rounded = verdict && verdict.value() != 250000;
  EXPECT_EQ(failure, GetParam().failure);
  EXPECT_EQ(rounded ? RoundedRateNotice("/dev/ttyUSB0", 250000, verdict.value()) : "", GetParam().notice);
  if (!verdict) {
    EXPECT_EQ(verdict.failure().subject, "/dev/ttyUSB0");
  }
}

// Two percent of 250000 is 5000, so 245000 is still accepted with a notice and 244999 is a
// failure. An error number of 0 is not enough: 115200 and 57600 come back without an error and
// still fail.
INSTANTIATE_TEST_SUITE_P(
    Answers, RateVerdictTest,
    ::testing::Values(
        Answer{"exact", {0, 250000}, "", ""},
        Answer{"refused", {EINVAL, 0},
               "Seri port hızı ayarlanamadı: /dev/ttyUSB0, 250000 baud: sürücü bu hızı kabul etmiyor.", ""},
        Answer{"device failed", {EIO, 0}, "Seri port hızı ayarlanamadı: /dev/ttyUSB0, 250000 baud: giriş/çıkış hatası.",
               ""},
        Answer{"clipped to the UART's highest", {0, 115200},
               "Seri port hızı ayarlanamadı: /dev/ttyUSB0, 250000 baud: sürücü 115200 baud ayarladı.", ""},
        Answer{"kept the old rate", {0, 57600},
               "Seri port hızı ayarlanamadı: /dev/ttyUSB0, 250000 baud: sürücü 57600 baud ayarladı.", ""},
        Answer{"rounded by 2 %", {0, 245000}, "", "/dev/ttyUSB0, 250000 baud istendi; sürücü 245000 baud ayarladı."},
        Answer{"rounded by a little more", {0, 244999},
               "Seri port hızı ayarlanamadı: /dev/ttyUSB0, 250000 baud: sürücü 244999 baud ayarladı.", ""},
        Answer{"rounded up", {0, 251000}, "", "/dev/ttyUSB0, 250000 baud istendi; sürücü 251000 baud ayarladı."}));

}  // namespace
