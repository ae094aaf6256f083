#pragma once

#include <string>
#include <string_view>

#include "ports/result.h"

// The lock file that minicom and other tools of the UUCP tradition look for (LCK..ttyS0 in
// /run/lock, holding the owner's process id). They do not see flock, so a port is locked both ways.
class UucpLock {
 public:
  static constexpr std::string_view kDefaultDirectory = "/run/lock";

  explicit UucpLock(std::string directory = std::string(kDefaultDirectory))
      : directory_(std::move(directory)) {}
  UucpLock(const UucpLock&) = delete;
  UucpLock& operator=(const UucpLock&) = delete;
  ~UucpLock() { Release(); }

  // Takes the lock of `device`. Best effort: where the directory is missing or not writable, nothing
  // is locked. A file left by a process that is gone is taken over. A living process that holds it
  // is a Busy failure on the lock file, whose `detail` is that process's id.
  Result<void> Acquire(std::string_view device);
  void Release();

  // Where the lock of `device` lives: symbolic links (/dev/serial/by-id/...) are followed, so every
  // name of one port gives one file.
  std::string PathFor(std::string_view device) const;

 private:
  bool TryCreate(const std::string& path) const;

  std::string directory_;
  std::string held_;
};
