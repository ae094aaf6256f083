#pragma once

#include <sys/types.h>

#include <string>

// A private virtual X server (Xvfb) for tests that must see and answer the program's windows as a
// user would. It picks a free display itself, so parallel tests do not race for one.
class XServer {
 public:
  XServer();
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;

  // ":N", or "" when the server could not start.
  const std::string& display() const { return display_; }
  // Runs an X client command line (xdotool, import) on this display; true when it succeeds.
  bool Run(const std::string& command) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
};
