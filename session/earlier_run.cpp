#include "session/earlier_run.h"

#include "fast/negotiation.h"

bool EarlierRun::Drops(std::string_view bytes, SteadyTime now) {
  if (HoldsFastFrame(tail_.Join(bytes))) lastSeen_ = now;
  return lastSeen_ && now - *lastSeen_ < kQuiet;
}
