#pragma once

#include <vector>

#include "ui/port_list.h"

// The serial ports a test says are plugged in; Plug and Unplug tell of it as a device coming and going.
class FakePortList final : public PortList {
 public:
  explicit FakePortList(std::vector<FoundPort> ports = {}) : ports_(std::move(ports)) {}
  std::vector<FoundPort> Ports() const override { return ports_; }

  void Plug(const FoundPort& port) {
    ports_.push_back(port);
    emit Changed();
  }
  void Unplug(const QString& device) {
    std::erase_if(ports_, [&](const FoundPort& port) { return port.device == device; });
    emit Changed();
  }

 private:
  std::vector<FoundPort> ports_;
};
