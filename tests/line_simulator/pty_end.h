#pragma once

#include <string>

#include "posix/unique_fd.h"

// One end of the line: a pseudo-terminal whose master the simulator holds, and a symbolic link to
// its slave device for the program at that end to open. The link goes when the end does.
class PtyEnd {
 public:
  // Throws std::runtime_error naming the device or link and the reason.
  explicit PtyEnd(std::string linkPath);
  ~PtyEnd();
  PtyEnd(const PtyEnd&) = delete;
  PtyEnd& operator=(const PtyEnd&) = delete;

  int master() const { return master_.get(); }
  // True while a program holds the slave device open. A master whose slave is closed reports a
  // hang-up at once to every poll, so this is asked from time to time, not waited for.
  bool SlaveOpen() const;
  // Closes the master: the program at this end sees its line hang up.
  void HangUp() { master_.Reset(); }

 private:
  void MakeSlaveRaw(const std::string& device) const;
  void MakeLink(const std::string& device) const;

  UniqueFd master_;
  std::string linkPath_;
};
