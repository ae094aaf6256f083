#pragma once

#include <deque>

#include "chat/chat.h"
#include "link/exchange.h"
#include "link/exchange_state.h"
#include "link/serial_link.h"
#include "transfer/transfer.h"
#include "ui/form_handlers.h"

class FileAccess;
class Toolkit;
class WindowOps;

// One end of the program: the exchange state with the chat and the transfer, driven by the window's
// events and the link's notifications, all on the event-loop thread.
class Session final : public SerialLinkEvents, public FormHandlers {
 public:
  Session(SerialLink& link, WindowOps& window, Toolkit& toolkit, FileAccess& files);

  // Opens the link (LinkError propagates), writes the start token, and shows the nickname prompt at
  // once when the peer is already there.
  void OnLoad() override;
  void OnNickKeyDown(int keyCode) override;
  void OnMessageKeyDown(int keyCode) override;
  void OnBrowseClicked() override;
  void OnFilesDropped(const std::vector<std::string>& paths) override;

  // A modal dialog inside a turn runs a nested event loop; notifications that arrive meanwhile are
  // held and handled, in order, once the turn has ended, so nothing re-enters a turn.
  void OnDataReceived() override;
  void OnCtsChanged() override;

  // Closes every transfer file with the bytes it holds; for an end without the peer's message.
  void Shutdown();

  const ExchangeState& state() const { return state_; }
  std::uint64_t turns() const { return exchange_.turns(); }

 private:
  enum class Notification { DataReceived, CtsChanged };
  void Handle(Notification notification);
  void ReactToPresence();

  SerialLink& link_;
  WindowOps& window_;
  Toolkit& toolkit_;
  ExchangeState state_;
  Chat chat_;
  Transfer transfer_;
  Exchange exchange_;
  std::deque<Notification> held_;
  bool inHandler_ = false;
  bool ending_ = false;
};
