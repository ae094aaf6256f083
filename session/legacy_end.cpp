#include "session/legacy_end.h"

#include "session/session_texts.h"

LegacyEnd::LegacyEnd(SerialLink& link, ChatHooks& chat, TransferHooks& transfer, Timers& timers,
                     double charactersPerSecond)
    : link_(link), timers_(timers), exchange_(state_, link, chat, transfer, timers), charactersPerSecond_(charactersPerSecond) {}

void LegacyEnd::OnDataReceived() {
  if (!earlierRun_ || offered_()) {
    exchange_.HandleReceive();
    return;
  }
  const std::string bytes = link_.ReadAll();
  if (!earlierRun_->Drops(bytes, timers_.Now())) exchange_.HandleReceive(bytes);
}

std::string LegacyEnd::Mode() const { return kLegacyStatus; }
