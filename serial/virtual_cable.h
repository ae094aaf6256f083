#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "posix/unique_fd.h"
#include "serial/cable_rendezvous.h"
#include "serial/event_poller.h"
#include "serial/line_pacer.h"
#include "serial/polled_link.h"

// One end of a null-modem cable between two instances on this machine that give the same name.
// Each end's CTS is high exactly while the other end is joined; what is written while nobody is
// joined is lost, and bytes cross at the line rate, as on a real line without flow control. Each
// end's writes cross at that end's rate; unlike a wire, ends at two rates still understand each
// other.
class VirtualCable final : public PolledLink {
 public:
  static constexpr int kDefaultBaud = kDefaultPortBaud;

  struct Options {
    std::string name;
    int baud = kDefaultBaud;  // 0: as fast as the machine allows
    std::string directory = CableRendezvous::DefaultDirectory();
  };

  explicit VirtualCable(Options options);
  ~VirtualCable() override;

  // Takes a free end of the cable; a Busy failure when both ends are taken.
  Result<void> Open() override;
  std::string FailureText(const Failure& failure) const override;
  void Write(std::string_view packet) override;
  // The characters still crossing the line at its rate.
  std::size_t Unsent() const override;
  void Close() override;
  // What this end writes from now on crosses at `baud` (0: as fast as the machine allows).
  Result<void> SetLineRate(int baud) override;

 protected:
  void HandleReady(int fd, std::uint32_t events) override;
  void TakeArrived() override;

 private:
  // Bytes of the other end still on the line.
  struct InFlight {
    std::int64_t arrival;
    std::string bytes;
  };

  void TakePlace(CableRendezvous::Place place);
  void AcceptPeer();
  // Takes the other end's messages off the connection; false when it has ended.
  bool ReadPeer();
  void LosePeer();
  void ClosePeer();
  void Hold(std::string_view message);
  // The bytes whose arrival time has come, in order; arms the line clock for the next ones.
  std::string TakeDue();
  void Send(std::string message);
  void SendWaiting();
  void LeavePlace();

  CableRendezvous rendezvous_;
  LinePacer pacer_;
  Alarm lineClock_;
  CableRendezvous::Role role_ = CableRendezvous::Role::Refused;
  UniqueFd roleLock_;
  UniqueFd listener_;
  UniqueFd peer_;
  std::deque<InFlight> inFlight_;
  std::deque<std::string> waiting_;  // stamped messages the full connection has not taken yet
};
