#pragma once

// Where a file just opened in an upload slot (0..2) is announced: the legacy exchange's size header
// and name stream, or the fast mode.
class UploadWire {
 public:
  virtual void Announce(int slot) = 0;

 protected:
  ~UploadWire() = default;
};
