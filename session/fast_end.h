#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "chat/chat_wire.h"
#include "exchange/legacy_sends.h"
#include "fast/fast_interfaces.h"
#include "fast/fast_session.h"
#include "fast/upload_source.h"
#include "ports/file_transfer.h"
#include "ports/timers.h"
#include "session/protocol.h"
#include "session/transfer_status.h"
#include "transfer/cancel_wire.h"
#include "transfer/download_wire.h"
#include "transfer/upload_wire.h"

class Chat;
class LineRateControl;
class SerialLink;
class Transfer;
class WindowOps;
struct UploadSlot;

// One end in the fast mode, on the link the legacy exchange used: the engine with the port, the timer
// and the events it asks for, routed into the same chat and file transfer. Only the wire differs:
// the slots, names, log lines, bars and files are theirs.
class FastEnd final : public Protocol,
                      private FastPort,
                      private FastTimer,
                      private FastEvents,
                      private ChatWire,
                      private UploadWire,
                      private TransferStatus::Line,
                      private DownloadWire,
                      private CancelWire {
 public:
  // How long the link may gather a burst before it tells: the frames need no answer character by
  // character, and a wake for every character of a 57600-baud line costs a tenth of a core. It
  // delays an acknowledgement by no more than this, far below the time-outs.
  static constexpr std::chrono::microseconds kGatherReads{4000};

  // What becomes of the peer: it has said farewell, or it has stopped being heard.
  struct PeerNews {
    std::function<void()> left;
    std::function<void()> lost;
  };

  FastEnd(const FastSettings& agreed, SerialLink& link, Timers& timers, Chat& chat, Transfer& transfer,
          WindowOps& window, TransferStatus& status, PeerNews peerNews, LineRateControl* lineRates = nullptr);
  ~FastEnd();

  // Takes over from the exchange: the opening, the work it had under way and `unsent`, then
  // `fastBytes`, what was read beyond the switch.
  void Start(std::string_view fastBytes, const UnsentWork& unsent);
  void OnDataReceived() override;
  // A click or a drop: served at once, there is no turn to wait for.
  void UserActed() override;
  // The line goes on inside a dialog, so the peer keeps hearing from this end.
  bool WorksInsideDialogs() const override { return true; }
  // The link is lost: from now on the engine writes nothing and wakes for nothing, and what the chat
  // and the transfer still hand it goes nowhere; the run starts over with a new end.
  void Stop();
  // This end is ending in order: the peer is told, and farewellHeard() once it has acknowledged that.
  void SayFarewell() { session_.SayFarewell(); }
  bool farewellHeard() const { return session_.farewellHeard(); }

  const FastSession& session() const { return session_; }
  // For tests that send through the engine directly.
  FastSession& session() { return session_; }

 private:
  // An upload slot's file as the engine reads it, and what of it the slot has sent, before the
  // switch included.
  class SlotSource final : public UploadSource {
   public:
    SlotSource(Transfer& transfer, const UploadSlot& upload, int slot) : transfer_(transfer), upload_(upload), slot_(slot) {}
    std::size_t Read(std::span<char> into) override;
    FileCheck Sent() const override;
    // A file taken on from its current place; `ended` when its end has already been read.
    void Begin(bool ended) { ended_ = ended; }

   private:
    Transfer& transfer_;
    const UploadSlot& upload_;
    int slot_;
    bool ended_ = false;
  };

  Instant Now() const;
  void CarryOverFiles(const UnsentWork& unsent);
  void AfterEngine();
  void FollowLineSpeed();

  // FastPort.
  void Write(std::string_view bytes) override;
  std::size_t Unsent() const override;
  std::string SetRate(int baud) override;
  // FastTimer.
  void WakeAt(Instant at) override;
  // FastEvents.
  void AcceptPeerNick(std::string_view nick) override;
  void LogTypingNotice() override;
  void LogPeerMessage(std::string_view message) override;
  void AcceptDownload(int slot, const FileAnnouncement& file) override;
  void WriteDownloadData(int slot, std::string_view bytes) override;
  void CloseDownload(int slot, const DownloadEnd& end) override;
  KeptPart AcceptResumableDownload(int slot, const FileAnnouncement& file, FileTime modified) override;
  void StartDownload(int slot, std::uint64_t offset) override;
  std::uint64_t ResumeUpload(int slot, const KeptPart& kept) override;
  void UploadFinished(int slot) override;
  void UploadOutcome(int slot, FileOutcome outcome, std::string_view reason, bool stopped) override;
  void DownloadCancelled(int slot) override;
  void UploadCancelled(int slot) override;
  void PeerGone() override;
  void PeerLeft() override;
  void LineRateChanged(const RateReport& report) override;
  // ChatWire.
  void SendNick(const std::string& nick) override;
  void SendMessage(const std::string& message) override;
  void SendTyping() override;
  // UploadWire.
  void Announce(int slot) override;
  // TransferStatus::Line: the mode with the line rate when it may change, and the rates the engine
  // counted as the line carried them, with how much the file data shrank.
  std::string Mode() const override;
  double CharactersPerSecond() const override { return static_cast<double>(session_.charactersPerSecond()); }
  std::optional<double> SendRate(Instant now) override { return session_.SendRate(now); }
  std::optional<double> ReceiveRate(Instant now) override { return session_.ReceiveRate(now); }
  double SendShrink(Instant now) override { return session_.SendShrink(now); }
  double ReceiveShrink(Instant now) override { return session_.ReceiveShrink(now); }
  // DownloadWire.
  void Outcome(int slot, FileOutcome outcome, std::string_view reason) override;
  // CancelWire: the engine stops an upload at once; a cancelled file's slot takes the next queued one
  // as the engine is left.
  bool CancelUpload(int slot) override;
  void CancelDownload(int slot) override;

  SerialLink& link_;
  Timers& timers_;
  Chat& chat_;
  Transfer& transfer_;
  WindowOps& window_;
  TransferStatus& status_;
  PeerNews peerNews_;
  LineRateControl* lineRates_;
  // An upload's slot is free once the peer has told what became of the file, where it tells.
  bool peerTellsOutcomes_;
  std::array<bool, kSlotCount> awaitingOutcome_{};  // by upload slot: its file has gone, its outcome not
  FastSession session_;
  std::array<SlotSource, kSlotCount> sources_;
  std::unique_ptr<Timer> wake_;
  bool stopped_ = false;
};
