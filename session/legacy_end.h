#pragma once

#include <functional>
#include <optional>
#include <string>

#include "exchange/exchange.h"
#include "exchange/exchange_state.h"
#include "session/earlier_run.h"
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

  // A run that may switch to the fast mode drops what a peer still in an earlier start's fast mode
  // sends, until `offered` (EarlierRun).
  void WatchForEarlierRun(std::function<bool()> offered);
  // The run starts over on the same line after the fast mode lost its peer: the exchange as at its
  // first start, and the peer, which may not have noticed yet, watched for as then.
  void Restart();
  void OnDataReceived() override;
  void UserActed() override { exchange_.AnswerNow(); }
  bool WorksInsideDialogs() const override { return false; }

  std::string Mode() const override;
  double CharactersPerSecond() const override { return charactersPerSecond_; }

 private:
  void StartWatching();

  SerialLink& link_;
  Timers& timers_;
  std::optional<EarlierRun> earlierRun_;
  std::function<bool()> offered_;
  ExchangeState state_;
  Exchange exchange_;
  double charactersPerSecond_;
};
