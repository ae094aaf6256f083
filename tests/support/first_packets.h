#pragma once

#include "session/session.h"
#include "tests/support/loopback_link.h"

// Pumps until each end has received its first packet, so that a nickname entry finds the token
// circulating and adds none.
inline void PumpUntilBothStarted(LoopbackCable& cable, const Session& a, const Session& b) {
  for (int i = 0; i < 8 && !(a.exchangeState().exchangeStarted && b.exchangeState().exchangeStarted); ++i) {
    cable.Pump();
  }
}
