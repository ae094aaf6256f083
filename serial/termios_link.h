#pragma once

#include <memory>
#include <string>

#include "posix/unique_fd.h"
#include "serial/cts_watcher.h"
#include "serial/event_poller.h"
#include "serial/polled_link.h"
#include "serial/uucp_lock.h"

// A serial port through POSIX termios: 8N1 at the rate asked (by default 57600 baud), raw, no flow
// control, RTS raised while open.
// The peer's presence is the CTS line; a device without modem lines (a pseudo-terminal) counts as
// present while it is open and as gone when it hangs up. Bytes are handed on as they arrive: the
// exchange finds the packets in them.
class TermiosLink final : public PolledLink {
 public:
  static constexpr const char* kDefaultDevice = "/dev/ttyS0";
  static constexpr int kDefaultBaud = kDefaultPortBaud;

  struct Options {
    std::string device = kDefaultDevice;
    int baud = kDefaultBaud;
    // For three-wire cables: the peer counts as present until the device hangs up.
    bool ignoreCts = false;
    std::string lockDirectory = std::string(UucpLock::kDefaultDirectory);
  };

  explicit TermiosLink(Options options);
  ~TermiosLink() override;

  Result<void> Open() override;
  std::string FailureText(const Failure& failure) const override;
  void Write(std::string_view packet) override;
  // What waits in this link's outbox and in the driver's transmit queue.
  std::size_t Unsent() const override;
  void Close() override;
  // True once the device has hung up (a USB adapter unplugged): nothing crosses until it is reopened.
  bool hungUp() const { return hungUp_; }
  // Opens the port again, on `device`: the same one, or the node it came back as.
  Result<void> Reopen(const std::string& device);
  // A rate the driver rounds a little is taken, and said on stderr.
  Result<void> SetLineRate(int baud) override;
  // While bytes gather, the port is not watched for reading; an alarm ends the gathering.
  void GatherReads(std::chrono::microseconds span) override;

 protected:
  void HandleReady(int fd, std::uint32_t events) override;
  void TakeArrived() override;

 private:
  // A failure of a system call on the device.
  Failure SystemFailure(int error) const;
  Result<void> TakeExclusiveUse();
  Result<void> ApplySettings();
  void RequestLowLatency();
  Result<void> StartPresence();
  // Everything the port holds now; a hang-up found on the way is handled.
  std::string ReadPort();
  void HangUp();
  void Flush();
  // The port's watch: for reading unless bytes gather, for room to write while bytes wait.
  void WatchPort();
  void ReadOrGather(bool hangUp);
  void StartGathering();
  void EndGathering();

  Options options_;
  UniqueFd port_;
  UucpLock lock_;
  std::unique_ptr<CtsWatcher> watcher_;
  std::string outbox_;
  bool hungUp_ = false;
  // A read of fewer bytes than this starts a gathering.
  static constexpr std::size_t kGatherBelow = 64;
  std::chrono::microseconds gatherSpan_{0};
  Alarm gathered_;
  bool gathering_ = false;
};
