#pragma once

#include <string>

#include "exchange/exchange.h"
#include "exchange/exchange_state.h"
#include "session/protocol.h"
#include "session/transfer_status.h"

class ChatHooks;
class SerialLink;
class TransferHooks;

// The legacy exchange as the session's protocol, with the exchange's own state. For the status bar
// its slots' counts are all it has.
class LegacyEnd final : public Protocol, public TransferStatus::Line {
 public:
  LegacyEnd(SerialLink& link, ChatHooks& chat, TransferHooks& transfer, Timers& timers, double charactersPerSecond);

  Exchange& exchange() { return exchange_; }
  const Exchange& exchange() const { return exchange_; }
  const ExchangeState& state() const { return state_; }

  void OnDataReceived() override { exchange_.HandleReceive(); }
  void UserActed() override { exchange_.AnswerNow(); }
  bool WorksInsideDialogs() const override { return false; }

  std::string Mode() const override;
  double CharactersPerSecond() const override { return charactersPerSecond_; }

 private:
  ExchangeState state_;
  Exchange exchange_;
  double charactersPerSecond_;
};
