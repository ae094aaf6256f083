#pragma once

#include <cstddef>
#include <span>

#include "ports/file_transfer.h"

// Where the fast mode takes the bytes of an upload from, as the window lets them go.
class UploadSource {
 public:
  // Copies the next bytes of the file, at most `into.size()`, into `into` and says how many; 0 only
  // at the end of the file (or when it can no longer be read).
  virtual std::size_t Read(std::span<char> into) = 0;
  // The length and CRC-32 of the file's bytes handed over so far, those that went before the fast
  // mode included: what the upload's close tells the peer.
  virtual FileCheck Sent() const = 0;

 protected:
  ~UploadSource() = default;
};
