#include "session/session.h"

#include <chrono>
#include <random>

#include "fast/line_timing.h"

#include "ports/toolkit.h"
#include "ports/window_ops.h"
#include "session/fast_end.h"
#include "session/session_texts.h"

Session::Session(SerialLink& link, WindowOps& window, Toolkit& toolkit, FileAccess& files, Timers& timers,
                 const SessionOptions& options)
    : link_(link),
      window_(window),
      toolkit_(toolkit),
      timers_(timers),
      dialogs_(toolkit),
      legacy_(link, chat_, transfer_, *this, options.charactersPerSecond),
      chat_(legacy_.exchange(), window),
      transfer_(legacy_.exchange(), window, dialogs_, files, *this),
      options_(options),
      status_(transfer_.transferSlots(), window, *this, legacy_),
      waitingLine_(options.charactersPerSecond) {
  if (!options.fastMode) return;
  legacy_.WatchForEarlierRun([this] { return negotiation_->offered(); });
  OfferFastMode();
}

void Session::OfferFastMode() {
  FastSettings own = TimedForLine(FastSettings{}, options_.charactersPerSecond);
  own.resumes = options_.resumes;
  if (options_.lineRates != nullptr) {
    own.lineRate = options_.lineRate;
    own.highestRate = options_.highestRate;
    own.rateTiebreak = std::random_device{}();
  }
  negotiation_.emplace(false, own);
  legacy_.exchange().Negotiate(*negotiation_, [this](std::string fastBytes, const UnsentWork& unsent) {
    SwitchToFast(std::move(fastBytes), unsent);
  });
}

Session::~Session() = default;

Result<void> Session::OnLoad() {
  transfer_.RemoveStalePartials(
      std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  if (Result<void> opened = link_.Open(); !opened) return opened;
  status_.Refresh();
  WriteIdle(link_);
  if (link_.CtsHigh()) window_.ShowNicknamePrompt();
  return {};
}

// A key or a click only fills a stream or raises a flag; an idle answer that waits then goes at once,
// so what the user did leaves without the idle pause.
void Session::OnNickKeyDown(int keyCode) {
  chat_.OnNickKeyDown(keyCode);
  UserActed();
}

// While the link is lost no typing notice goes either.
void Session::OnMessageKeyDown(int keyCode) {
  if (waiting_) {
    if (keyCode == kKeyEnter && !window_.MessageBoxText().empty()) window_.LogAppend(kNoLinkMessageLine);
    return;
  }
  chat_.OnMessageKeyDown(keyCode);
  UserActed();
}

void Session::OnBrowseClicked() {
  if (RefusedForNoLink(kNoLinkBrowseLine)) return;
  transfer_.OnBrowseClicked();
  UserActed();
}

void Session::OnFilesDropped(const std::vector<std::string>& paths) {
  if (waiting_) {
    for (const std::string& path : paths) window_.LogAppend(NoLinkFileLine(path));
    return;
  }
  transfer_.OnFilesDropped(paths);
  UserActed();
}

bool Session::RefusedForNoLink(std::string_view line) {
  if (waiting_) window_.LogAppend(line);
  return waiting_;
}

bool Session::OnCloseRequested() {
  if (!FilesMove(transfer_.transferSlots())) return true;
  // A handler's own dialog is open; the window cannot be closed from under it.
  if (inHandler_) return false;
  bool close = false;
  Run([this, &close] { close = dialogs_.Confirm(kCloseQuestion, kCloseAnyway, kDoNotClose); }, Work::User);
  return close;
}

void Session::OnCancelTransfer(int bar, PartChoice part) {
  Run(
      [this, bar, part] {
        if (bar <= kSlotCount) {
          transfer_.CancelUpload(bar - 1);
        } else {
          transfer_.CancelDownload(bar - 1 - kSlotCount, part);
        }
      },
      Work::User);
  UserActed();
}

void Session::UserActed() {
  Run([this] { protocol_->UserActed(); }, Work::User);
}

void Session::OnDataReceived() {
  Run([this] { protocol_->OnDataReceived(); }, Work::Line);
}

void Session::OnCtsChanged() {
  Run([this] { ReactToPresence(); }, Work::Line);
}

// After a lost link the peer shows this end's nickname again, and the transfer takes up what it can.
void Session::SwitchToFast(std::string fastBytes, const UnsentWork& unsent) {
  FastSettings agreed = negotiation_->agreed();
  agreed.charactersPerSecond = options_.charactersPerSecond;
  Timers& heldTimers = *this;  // the fast mode's timers go through the queue as well
  // The engine tells from inside its own work, which must end before the files it reads are closed.
  FastEnd::PeerNews news{.left = [this] { Run([this] { EndForPeerGone(); }, Work::Line); },
                         .lost = [this] { Run([this] { LoseLink(); }, Work::Line); }};
  fast_ = std::make_unique<FastEnd>(agreed, link_, heldTimers, chat_, transfer_, window_, status_, std::move(news),
                                    options_.lineRates);
  protocol_ = fast_.get();
  const bool back = std::exchange(waiting_, false);
  if (back) {
    call_->Stop();
    window_.LogAppend(kLinkBackLine);
  }
  fast_->Start(fastBytes, unsent);
  if (!back) return;
  chat_.Reintroduce();
  transfer_.LinkBack();
}

std::unique_ptr<Timer> Session::Make(std::function<void()> action) {
  return timers_.Make([this, action = std::move(action)] { Run(action, Work::Line); });
}

void Session::Run(std::function<void()> work, Work kind) {
  if (RunsInsideDialog(kind)) {
    lineInsideDialog_ = true;
    work();
    status_.Follow();
    lineInsideDialog_ = false;
    return;
  }
  held_.push_back(std::move(work));
  if (inHandler_) return;  // the running handler takes it when it is done
  inHandler_ = true;
  while (!ending_ && !held_.empty()) {
    const std::function<void()> next = std::move(held_.front());
    held_.pop_front();
    next();
    status_.Follow();
  }
  inHandler_ = false;
}

// The handler that opened the dialog has not yet acted on its answer, the line's work opens no
// dialog of its own, and what the user does waits for the handler as always; one piece of the line's
// work at a time.
bool Session::RunsInsideDialog(Work kind) const {
  return kind == Work::Line && protocol_->WorksInsideDialogs() && dialogs_.open() && !lineInsideDialog_ && !ending_;
}

// A run that has been in the fast mode outlives a CTS drop; its peer's port that opens again is
// called at once.
void Session::ReactToPresence() {
  if (link_.CtsHigh()) {
    if (!fast_) window_.ShowNicknamePrompt();
    CallPeer();
    return;
  }
  if (fast_) {
    LoseLink();
  } else {
    EndForPeerGone();
  }
}

void Session::LoseLink() {
  if (ending_ || leaving_ || waiting_) return;
  waiting_ = true;
  fast_->Stop();
  transfer_.LinkLost();
  const std::string since = ClockTime(std::chrono::system_clock::now());
  window_.LogAppend(LinkLostLine(since));
  waitingLine_.Since(since);
  status_.UseLine(waitingLine_);
  legacy_.Restart();
  OfferFastMode();
  protocol_ = &legacy_;
  if (!call_) call_ = Make([this] { CallPeer(); });
  CallPeer();
}

void Session::CallPeer() {
  if (!waiting_ || legacy_.state().exchangeStarted) return;
  WriteIdle(link_);
  call_->Start(kCallEvery);
}

// The peer's CTS has dropped, or in the fast mode its frames have stopped.
void Session::EndForPeerGone() {
  if (ending_ || leaving_) return;
  ending_ = true;
  transfer_.PeerGone();  // before the box, so the user learns which files were cut and how far each got
  Shutdown();  // no more data can come: every transfer file keeps what it has received
  toolkit_.ShowMessage(kPeerGoneMessage);
  toolkit_.EndProcess();
}

void Session::Shutdown() { transfer_.CloseFiles(); }

bool Session::farewellPending() const { return leaving_ && fast_ && !waiting_ && !fast_->farewellHeard(); }

void Session::SayFarewell() {
  leaving_ = true;
  if (fast_ && !waiting_) Run([this] { fast_->SayFarewell(); }, Work::User);
}
