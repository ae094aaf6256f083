#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>

#include "chat/chat.h"
#include "exchange/exchange_state.h"
#include "exchange/legacy_sends.h"
#include "fast/fast_settings.h"
#include "fast/negotiation.h"
#include "ports/form_handlers.h"
#include "ports/serial_link.h"
#include "ports/timers.h"
#include "session/dialog_watch.h"
#include "session/legacy_end.h"
#include "session/protocol.h"
#include "session/transfer_status.h"
#include "session/waiting_line.h"
#include "transfer/transfer.h"
#include "transfer/transfer_slots.h"

class FastEnd;
class FileAccess;
class LineRateControl;
class Toolkit;
class WindowOps;

// How a session runs. Without the fast mode it is a legacy end: it never offers and answers an
// offer as a legacy end would.
struct SessionOptions {
  bool fastMode = false;
  int charactersPerSecond = FastSettings{}.charactersPerSecond;  // of the line, for the fast mode's timing
  // The fast mode may raise the line rate from `lineRate` (baud) up to `highestRate` with a peer
  // that may too, through `lineRates`; without it the rate stays.
  int lineRate = 0;
  int highestRate = 0;
  LineRateControl* lineRates = nullptr;
  // The fast mode announces files for resuming to a peer that does too; without it the end acts as
  // a build from before resuming.
  bool resumes = true;
};

// One end of the program: the protocol with the chat and the transfer, driven by the window's
// events, the link's notifications and the timers, all on the event-loop thread. The protocol is the
// legacy exchange; two ends of this program may agree on the fast mode, which then takes the link.
//
// A run in the fast mode outlives its link: when the peer stops being heard (its frames stop, its
// CTS drops, the device hangs up) without a farewell, the run waits for it, refusing what the user
// asks to send, and starts over from the legacy start when it is heard again, in the same run or a
// new one. Only a farewell, or the legacy protocol's CTS drop, ends the program for a gone peer.
//
// A modal dialog inside a turn runs a nested event loop, which goes on delivering the link's
// notifications and the timers. The session holds whatever arrives meanwhile and handles it, in
// order, once the running handler has ended, so nothing re-enters a turn. It is the only place that
// does so: every notification and timer of the core reaches it through this queue. The fast mode has
// no turns: while a dialog of the chat or the transfer is open, what the link and the timers deliver
// is handled inside the dialog's loop, so the line goes on and the peer keeps hearing from this end.
class Session final : public SerialLinkEvents, public FormHandlers, private Timers {
 public:
  static constexpr std::chrono::milliseconds kCallEvery{1000};

  Session(SerialLink& link, WindowOps& window, Toolkit& toolkit, FileAccess& files, Timers& timers,
          const SessionOptions& options = {});
  ~Session();

  // Opens the link, writes the start token, and shows the nickname prompt at once when the peer is
  // already there; the link's failure when it does not open.
  Result<void> OnLoad() override;
  void OnNickKeyDown(int keyCode) override;
  void OnMessageKeyDown(int keyCode) override;
  void OnBrowseClicked() override;
  void OnFilesDropped(const std::vector<std::string>& paths) override;
  // While files move, asks first. The question is a modal box like the others: nothing of the
  // legacy exchange runs inside it, while the fast mode's line goes on.
  bool OnCloseRequested() override;
  // Waits, as what the user does always does, for a handler that is running.
  void OnCancelTransfer(int bar, PartChoice part) override;

  void OnDataReceived() override;
  void OnCtsChanged() override;

  // Closes every transfer file with the bytes it holds; for an end without the peer's message.
  void Shutdown();
  // The program is ending in order: a fast-mode peer is told so. From now on nothing the peer does
  // opens a box; farewellPending() while the peer has not acknowledged the farewell, and the line
  // should run on a little for it.
  void SayFarewell();
  bool farewellPending() const;

  const ExchangeState& exchangeState() const { return legacy_.state(); }
  const TransferSlots& transferSlots() const { return transfer_.transferSlots(); }
  std::uint64_t turns() const { return legacy_.exchange().turns(); }
  std::uint64_t packetsHandled() const { return legacy_.exchange().packetsHandled(); }
  // True while a run in the fast mode has lost its peer and waits for it.
  bool waiting() const { return waiting_; }
  // The fast mode, once the two ends have switched to it; null before.
  FastEnd* fast() { return fast_.get(); }
  const FastEnd* fast() const { return fast_.get(); }

 private:
  // The core's timers: their actions go through the queue.
  std::unique_ptr<Timer> Make(std::function<void()> action) override;
  SteadyTime Now() const override { return timers_.Now(); }

  // What the line does (the link's notifications, the timers) and what the user does.
  enum class Work { Line, User };
  void Run(std::function<void()> work, Work kind);
  // True when `kind` of work may run now, inside the loop of an open dialog.
  bool RunsInsideDialog(Work kind) const;
  void OfferFastMode();
  void ReactToPresence();
  void EndForPeerGone();
  // The fast mode's link is lost: the files in flight are cut, and the run starts over.
  void LoseLink();
  // The start token, again every kCallEvery while nothing of the peer has been heard: both ends of a
  // cut cable call, so whichever hears first answers.
  void CallPeer();
  // Refuses what the user asks to send while the link is lost; true when refused.
  bool RefusedForNoLink(std::string_view line);
  void SwitchToFast(std::string fastBytes, const UnsentWork& unsent);
  void UserActed();

  SerialLink& link_;
  WindowOps& window_;
  Toolkit& toolkit_;
  Timers& timers_;
  DialogWatch dialogs_;
  // Before the chat and the transfer, which hand it what they send.
  LegacyEnd legacy_;
  Chat chat_;
  Transfer transfer_;
  SessionOptions options_;
  TransferStatus status_;
  std::optional<Negotiation> negotiation_;
  std::unique_ptr<FastEnd> fast_;  // once switched; a stopped one while the link is lost
  WaitingLine waitingLine_;
  std::unique_ptr<Timer> call_;
  bool waiting_ = false;  // the link is lost, until the fast mode runs again
  Protocol* protocol_ = &legacy_;  // the fast end from the switch on
  std::deque<std::function<void()>> held_;
  bool inHandler_ = false;
  bool lineInsideDialog_ = false;
  bool ending_ = false;
  bool leaving_ = false;  // this end has said farewell
};
