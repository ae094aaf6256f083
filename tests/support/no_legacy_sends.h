#pragma once

#include <cstdint>
#include <string>

#include "exchange/legacy_sends.h"

// For a chat or a transfer that runs without the legacy exchange: what they give it goes nowhere.
struct NoLegacySends final : LegacySends {
  void SendNick(std::string) override {}
  void SendMessage(std::string) override {}
  void AnnounceUpload(int, std::uint64_t, std::string) override {}
  void CloseUpload(int) override {}
  bool AnnouncementDue() const override { return false; }
  void PutTokenIfSilent() override {}
};
