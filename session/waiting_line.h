#pragma once

#include <string>

#include "session/session_texts.h"
#include "session/transfer_status.h"

// The status bar's line while the run waits for a peer it lost: since when, and nothing moves.
class WaitingLine final : public TransferStatus::Line {
 public:
  explicit WaitingLine(double charactersPerSecond) : charactersPerSecond_(charactersPerSecond) {}

  void Since(std::string clock) { since_ = std::move(clock); }

  std::string Mode() const override { return WaitingStatus(since_); }
  double CharactersPerSecond() const override { return charactersPerSecond_; }

 private:
  double charactersPerSecond_;
  std::string since_;
};
