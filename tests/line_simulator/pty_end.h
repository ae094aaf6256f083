#pragma once

#include <string>

#include "posix/unique_fd.h"
#include "serial/termios2_rate.h"

// One end of the line: a pseudo-terminal whose master the simulator holds, and a symbolic link to
// its slave device for the program at that end to open, and maybe a second one, as udev's
// /dev/serial/by-id/ gives an adapter. The links go when the end does.
class PtyEnd {
 public:
  // The device starts at `baud` (0: left as the system makes it) and keeps whatever rate a
  // program sets on it, also after that program has closed it. Throws std::runtime_error naming
  // the device or link and the reason. `aliasPath` empty: no second link.
  PtyEnd(std::string linkPath, int baud, std::string aliasPath = "");
  ~PtyEnd();
  PtyEnd(const PtyEnd&) = delete;
  PtyEnd& operator=(const PtyEnd&) = delete;

  int master() const { return master_.get(); }
  // True while a program holds the slave device open. A master whose slave is closed reports a
  // hang-up at once to every poll, so this is asked from time to time, not waited for.
  bool SlaveOpen() const;
  // The rate the device is set to now, by the program at this end or from the start. Read on the
  // master, which shows the slave's settings: the simulator holds no slave open, whose closing
  // by the program it must see.
  int Rate() const { return ReadTermiosRate(master_.get()); }
  // Closes the master: the program at this end sees its line hang up.
  void HangUp() { master_.Reset(); }

 private:
  void MakeSlaveRaw(const std::string& device, int baud) const;
  UniqueFd master_;
  std::string linkPath_;
  std::string aliasPath_;
};
