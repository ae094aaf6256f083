#pragma once

// Where a transfer the user cancels is told. The fast mode tells the peer at once; the legacy
// exchange ends an upload with its close notice on the pump's next turn, as the file's end would,
// and has nothing to tell of a download.
class CancelWire {
 public:
  // The file of upload slot 0..2 stops where it is. True when it has ended here; false when the
  // legacy pump ends it.
  virtual bool CancelUpload(int slot) = 0;
  // The file of download slot 0..2 takes nothing more; its sender hears of it where it can.
  virtual void CancelDownload(int slot) = 0;

 protected:
  ~CancelWire() = default;
};

// The legacy exchange's: its pump ends a cancelled upload on its next turn, and the exchange cannot
// tell the sender of a download.
class LegacyCancel final : public CancelWire {
 public:
  bool CancelUpload(int /*slot*/) override { return false; }
  void CancelDownload(int /*slot*/) override {}
};
