#include "session/legacy_end.h"

#include "session/session_texts.h"

LegacyEnd::LegacyEnd(SerialLink& link, ChatHooks& chat, TransferHooks& transfer, Timers& timers,
                     double charactersPerSecond)
    : link_(link), timers_(timers), exchange_(state_, link, chat, transfer, timers), charactersPerSecond_(charactersPerSecond) {}

void LegacyEnd::OnDataReceived() {
  if (!earlierRun_) {
    exchange_.HandleReceive();
    return;
  }
  if (const std::optional<std::string> taken = earlierRun_->HandOn(link_.ReadAll(), timers_.Now(), offered_())) {
    exchange_.HandleReceive(*taken);
  }
}

std::string LegacyEnd::Mode() const { return kLegacyStatus; }
