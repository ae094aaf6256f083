/*
 * Routes received bytes into the legacy exchange. Until WatchForEarlierRun is called, the exchange
 * is told directly that data has come; afterwards the EarlierRun reads the link and passes bytes
 * on through its callback.
 */
#include "session/legacy_end.h"

#include "session/session_texts.h"

LegacyEnd::LegacyEnd(SerialLink& link, ChatHooks& chat, TransferHooks& transfer, Timers& timers,
                     double charactersPerSecond)
    : link_(link), timers_(timers), exchange_(state_, link, chat, transfer, timers), charactersPerSecond_(charactersPerSecond) {}

void LegacyEnd::WatchForEarlierRun(std::function<bool()> offered) {
  offered_ = std::move(offered);
  StartWatching();
}

void LegacyEnd::Restart() {
  exchange_.Restart();
  if (earlierRun_) StartWatching();
}

void LegacyEnd::StartWatching() {
  // Replaces any previous watcher with a fresh one; offered_ is not moved from, since Restart
  // needs it again.
  earlierRun_.emplace(timers_, EarlierRun::Line{.readWaiting = [this] { return link_.ReadAll(); },
                                                .offered = offered_,
                                                .handOn = [this](std::string_view bytes) { exchange_.HandleReceive(bytes); }});
}

void LegacyEnd::OnDataReceived() {
  if (earlierRun_) {
    earlierRun_->OnDataReceived();
  } else {
    exchange_.HandleReceive();
  }
}

std::string LegacyEnd::Mode() const { return kLegacyStatus; }
