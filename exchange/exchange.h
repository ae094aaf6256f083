// The legacy protocol: the token exchange between the two ends of a serial line.
//  - One token: each end writes an idle packet "A" at its start and after that writes only in answer,
//    so one packet at a time crosses the line, and whoever holds it may send.
//  - One answer per packet (packets read together get one between them): the first row of the send
//    list that holds, from browse to idle, so a key or a chat line never waits behind a file.
//  - No re-entry: a turn runs to its end on the event loop's thread before the next begins.

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "exchange/legacy_sends.h"
#include "ports/timers.h"

class ChatHooks;
class Negotiation;
class SerialLink;
class TransferHooks;
struct ExchangeState;

// The token exchange. The bytes that arrive are cut into packets by their kinds' lengths; a packet
// whose end is not certain waits for the line to be quiet for kQuietWait. Two ends of this program
// may leave it for the fast mode (Negotiate). While only idle packets have crossed for kIdleAfter,
// each idle answer waits kIdlePause, so two idle ends do not spin.
class Exchange final : public LegacySends {
 public:
  // Long enough for any USB adapter's latency timer (16 ms by default, 255 ms at most where a user
  // raised it, which nobody does for a serial console) together with a loaded desktop's scheduling
  // delays; it delays only the last chunk of a text and a file's last packet.
  static constexpr std::chrono::milliseconds kQuietWait{100};
  static constexpr std::chrono::milliseconds kIdleAfter{1000};
  static constexpr std::chrono::milliseconds kIdlePause{20};

  Exchange(ExchangeState& state, SerialLink& link, ChatHooks& chat, TransferHooks& transfer,
           Timers& timers);
  ~Exchange();

  // The link has bytes: takes what waits and handles every whole packet; answers once all that
  // arrived has been handled. A read that finds nothing changes nothing: its bytes were taken by an
  // earlier read.
  void HandleReceive();
  // The same with bytes the caller has read from the link itself.
  void HandleReceive(std::string_view bytes);
  // Something of this end's own is due (a key, Enter, Browse): an idle answer that waits goes now.
  void AnswerNow();

  // Lets the run agree on the fast mode with the peer. `switchToFast` is called once, at the switch,
  // with the bytes read beyond it and what the turns had still to send; the exchange is then done.
  using SwitchToFast = std::function<void(std::string fastBytes, const UnsentWork& unsent)>;
  void Negotiate(Negotiation& negotiation, SwitchToFast switchToFast);
  bool switched() const { return switched_; }
  // The run starts over on the same line as at its first start, after the fast mode lost its peer:
  // nothing of the earlier turns is left, and a new Negotiate may agree on the fast mode again.
  void Restart();

  // Answers written (turns), and packets handled; one token on the line keeps them equal.
  std::uint64_t turns() const { return turns_; }
  std::uint64_t packetsHandled() const { return packets_; }

  // LegacySends.
  void SendNick(std::string wireNick) override;
  void SendMessage(std::string wireMessage) override;
  void AnnounceUpload(int slot, std::uint64_t size, std::string wireName) override;
  void CloseUpload(int slot) override;
  bool AnnouncementDue() const override;
  void PutTokenIfSilent() override;

 private:
  enum class Row { Browse, Nick, Typing, ChatMessage, Header, Name, Close, Upload, Idle };

  void Take(std::string_view bytes, bool lineQuiet);
  // Hands a whole packet to the negotiation, which may answer it and leave the exchange; true when
  // the run has left.
  bool SwitchIfAgreed(std::string_view packet);
  void Leave(std::string fastBytes);
  // Takes what the turns had still to send off them; what was half received is dropped.
  UnsentWork TakeUnsent();
  void HandlePacket(std::string_view packet);
  void Dispatch();
  void ReceiveData(int slot, std::string_view payload);
  void CloseDownload(std::string_view payload);
  void HandleTextEnd();
  void Answer();
  bool IdlePauseDue() const;
  void WriteAnswer();
  Row DueRow() const;
  void Serve(Row row);
  void SendUploadBytes();
  void WriteIdleOrOffer();

  ExchangeState& state_;
  SerialLink& link_;
  ChatHooks& chat_;
  TransferHooks& transfer_;
  Timers& timers_;
  std::unique_ptr<Timer> quiet_;
  std::unique_ptr<Timer> idlePause_;
  Negotiation* negotiation_ = nullptr;
  SwitchToFast switchToFast_;
  bool switched_ = false;
  bool answerOwed_ = false;
  bool onlyIdleReceived_ = true;  // of the packets the owed answer covers
  SteadyTime lastTraffic_{};      // the last packet other than an idle one, either way
  std::uint64_t turns_ = 0;
  std::uint64_t packets_ = 0;
};

// The idle packet, also the start token.
void WriteIdle(SerialLink& link);
