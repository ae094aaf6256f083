#pragma once

// The protocol that runs the line: the legacy exchange, and from the switch on the fast mode. The
// session holds one at a time and hands it what its handlers receive.
class Protocol {
 public:
  // The link has bytes.
  virtual void OnDataReceived() = 0;
  // Something of the user's own is due (a key, Enter, Browse, a drop): it goes without waiting.
  virtual void UserActed() = 0;
  // True when the line's work goes on inside an open dialog's loop instead of waiting for it.
  virtual bool WorksInsideDialogs() const = 0;

 protected:
  ~Protocol() = default;
};
