#pragma once

#include <cstddef>
#include <span>

// Where the fast mode takes the bytes of an upload from, as the window lets them go.
class UploadSource {
 public:
  // Copies the next bytes of the file, at most `into.size()`, into `into` and says how many; 0 only
  // at the end of the file (or when it can no longer be read).
  virtual std::size_t Read(std::span<char> into) = 0;

 protected:
  ~UploadSource() = default;
};
