#pragma once

#include <cstddef>
#include <string>

// A line error that the frame checks miss, as a CRC collision would leave it: one byte changed in
// the stream bytes of a data frame, and the checks made to hold again. It strikes once, the first
// data frame written that carries at least `least` stream bytes, and changes the last of them by
// `flip`.
class UndetectedError {
 public:
  UndetectedError(std::size_t least, char flip) : least_(least), flip_(flip) {}

  // Changes `write`, what one write to the port held (one frame), when it is the frame to strike.
  void Strike(std::string& write);
  bool struck() const { return struck_; }

 private:
  std::size_t least_;
  char flip_;
  bool struck_ = false;
};
