#pragma once

#include <filesystem>
#include <string>

#include "posix/unique_fd.h"
#include "tests/faults/peer_line.h"

// A peer on a device that behaves as a serial port, such as an end of the line simulator.
class DevicePeerLine final : public PeerLine {
 public:
  // Throws std::system_error when the device cannot be opened.
  explicit DevicePeerLine(const std::filesystem::path& device);

  void Send(std::string_view packet) override;
  std::string Answer() override;
  // Takes whatever arrives within `milliseconds`, answers or not.
  std::string Drain(int milliseconds);

 private:
  // What waits once the device is readable within `milliseconds`; empty when nothing came.
  std::string ReadWithin(int milliseconds);

  UniqueFd device_;
};
