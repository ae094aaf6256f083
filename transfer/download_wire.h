#pragma once

#include <string_view>

#include "ports/file_transfer.h"

// Where the fate of a received file goes as soon as it is known: the fast mode tells its sender, the
// legacy exchange has no way to. Each file in slot 0..2 has one outcome: NotStored when it is refused
// or its creation or a write fails, otherwise what its close finds.
class DownloadWire {
 public:
  virtual void Outcome(int slot, FileOutcome outcome, std::string_view reason) = 0;

 protected:
  ~DownloadWire() = default;
};
