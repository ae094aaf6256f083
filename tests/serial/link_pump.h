#pragma once

#include <chrono>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include "serial/polled_link.h"

// Records what a link delivers: the bytes read at each data notification, and the CTS changes.
class NoticeLog final : public SerialLinkEvents {
 public:
  explicit NoticeLog(PolledLink& link) : link_(link) { link_.SetEvents(this); }
  ~NoticeLog() { link_.SetEvents(nullptr); }
  NoticeLog(const NoticeLog&) = delete;
  NoticeLog& operator=(const NoticeLog&) = delete;

  void OnDataReceived() override { packets.push_back(link_.ReadAll()); }
  void OnCtsChanged() override { ctsSeen.push_back(link_.CtsHigh()); }

  std::string AllBytes() const {
    std::string all;
    for (const std::string& packet : packets) all += packet;
    return all;
  }

  std::vector<std::string> packets;
  std::vector<bool> ctsSeen;

 private:
  PolledLink& link_;
};

// Drives the links as the program's event loop would, until `done` holds; false when it does not
// within a generous limit (a failing test, not a measured one).
inline bool PumpUntil(std::initializer_list<PolledLink*> links, const std::function<bool()>& done) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!done()) {
    if (std::chrono::steady_clock::now() > limit) return false;
    for (PolledLink* link : links) link->DispatchWithin(links.size() == 1 ? 10 : 1);
  }
  return true;
}
