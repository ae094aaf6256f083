/*
 * Sets a terminal's rate through termios2 and reports what the driver made of it. SetTermiosRate
 * reads the settings, replaces only the rate and writes them back, then asks ReadTermiosRate for
 * the result. Whether that result is close enough is left to the caller.
 */
#include "serial/termios2_rate.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <utility>

namespace {

constexpr std::array<std::pair<int, unsigned>, 30> kStandardRates = {{
    {50, B50},           {75, B75},           {110, B110},         {134, B134},         {150, B150},
    {200, B200},         {300, B300},         {600, B600},         {1200, B1200},       {1800, B1800},
    {2400, B2400},       {4800, B4800},       {9600, B9600},       {19200, B19200},     {38400, B38400},
    {57600, B57600},     {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000}, {1500000, B1500000},
    {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000}, {3500000, B3500000}, {4000000, B4000000},
}};

unsigned RateCode(int baud) {
  const auto* found = std::find_if(kStandardRates.begin(), kStandardRates.end(),
                                   [baud](const auto& rate) { return rate.first == baud; });
  // 9600 gives B9600; 250000 is not in the table and gives BOTHER, which makes the kernel take the
  // rate from c_ospeed.
  return found != kStandardRates.end() ? found->second : BOTHER;
}

}  // namespace

// The input rate bits are cleared: the input then runs at the output's rate.
RateAnswer SetTermiosRate(int fd, int baud) {
  termios2 settings{};
  // Starts from the current settings, so character size, parity and the rest survive the change.
  if (ioctl(fd, TCGETS2, &settings) != 0) return {errno, 0};
  // The old code must go first, or its bits would mix with the new one's.
  settings.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT));
  settings.c_cflag |= RateCode(baud);
  settings.c_ospeed = static_cast<speed_t>(baud);
  settings.c_ispeed = static_cast<speed_t>(baud);
  if (ioctl(fd, TCSETS2, &settings) != 0) return {errno, 0};
  const int readBack = ReadTermiosRate(fd);
  // errno is still the one left by the failed ioctl in ReadTermiosRate.
  if (readBack < 0) return {errno, 0};
  return {0, readBack};
}

int ReadTermiosRate(int fd) {
  termios2 settings{};
  if (ioctl(fd, TCGETS2, &settings) != 0) return -1;
  return static_cast<int>(settings.c_ospeed);
}
