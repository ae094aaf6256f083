#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The built program, started as a process of its own in a working directory, headless unless a
// display is named.
class ProgramProcess {
 public:
  struct Ending {
    int exitStatus = -1;  // when it exited
    int signal = 0;  // when a signal ended it
  };

  // `display` empty: the offscreen platform; else the X display to show the window on.
  ProgramProcess(const std::string& program, const std::vector<std::string>& arguments,
                 const std::string& workingDirectory, const std::string& display = "");
  ~ProgramProcess();
  ProgramProcess(const ProgramProcess&) = delete;
  ProgramProcess& operator=(const ProgramProcess&) = delete;

  pid_t pid() const { return pid_; }
  // Its resident memory now, and the most it has held so far, from /proc.
  long ResidentKiB() const { return StatusKiB("VmRSS:"); }
  long PeakResidentKiB() const { return StatusKiB("VmHWM:"); }
  // Processor time it has used so far, user and system, in seconds.
  double CpuSeconds() const;
  // True while it runs; takes its ending once it has ended.
  bool Running();
  // Waits for it to end by itself.
  Ending Wait();
  // Ends it with SIGTERM (its orderly end) and waits.
  Ending Terminate();

 private:
  pid_t pid_ = -1;
  bool ended_ = false;
  Ending ending_;
  void Reap(int options);
  long StatusKiB(const std::string& key) const;
};
