#pragma once

#include <cstdint>

class ChatHooks;
class SerialLink;
class TransferHooks;
struct ExchangeState;

// The token exchange: every packet received is answered by exactly one packet.
class Exchange {
 public:
  Exchange(ExchangeState& state, SerialLink& link, ChatHooks& chat, TransferHooks& transfer);

  // One turn: reads what waits as one packet, dispatches it by kind, writes one packet back.
  // A read that finds nothing is no packet: the bytes it was notified for were taken by the turn
  // before, which answered them, so answering again would put a second token on the line.
  void HandleReceive();

  std::uint64_t turns() const { return turns_; }

 private:
  void Dispatch();
  void SelectOutgoing();

  ExchangeState& state_;
  SerialLink& link_;
  ChatHooks& chat_;
  TransferHooks& transfer_;
  std::uint64_t turns_ = 0;
};

// The idle packet, also the start token.
void WriteIdle(SerialLink& link);
