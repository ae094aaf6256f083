#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ports/file_transfer.h"
#include "transfer/download_wire.h"
#include "transfer/upload_wire.h"

// The fast mode's wires for a transfer tested alone: what the receiver tells the sender of each file
// is recorded, announcements go nowhere.
class RecordingWires final : public UploadWire, public DownloadWire {
 public:
  void Announce(int) override {}
  void Outcome(int slot, FileOutcome outcome, std::string_view reason) override {
    told.push_back({slot, outcome, std::string(reason)});
  }
  struct Told {
    int slot;
    FileOutcome outcome;
    std::string reason;
    friend bool operator==(const Told&, const Told&) = default;
  };
  std::vector<Told> told;
};

