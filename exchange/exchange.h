// The legacy protocol core of SeriAktar: the token exchange between two ends of a serial line.
//
// How it works, in brief:
//  - One token. Each end writes one idle packet "A" when it starts; after that it writes only in
//    answer to what it reads, so one packet at a time crosses the line, and whoever holds it may
//    send. Two ends that each kept their start token would send at once: packets read together get
//    one answer between them, which takes the second token off the line.
//  - One reply for each packet. The answer is the first row of the send list that holds: browse,
//    nickname, typing notice, message, size header, file name, close notice, upload data, idle.
//    So a key or a chat line never waits behind a file, and three uploads take turns.
//  - No re-entry. Everything runs on the event loop's thread, and a turn runs to its end before the
//    next begins: the session holds whatever arrives during a turn (a modal dialog runs a nested
//    loop) and hands it on afterwards.
//  - Pure. The core reaches the line, the window, the files and the clock only through the ports
//    (ports/), so it runs the same on a serial port, on the virtual cable and in tests.
//  - Texts on the wire are Windows-1254 strings, converted once at the edge (wire_text.h); chat and
//    transfer hand over texts and file bytes, and the exchange alone knows how packets encode them.

#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "ports/timers.h"

class ChatHooks;
class Negotiation;
class SerialLink;
class TransferHooks;
struct ExchangeState;

// The token exchange: every packet received is answered by exactly one packet.
//
// A real line delivers a packet in pieces, and a peer that holds two tokens sends two packets
// before it is answered. So the bytes that arrive are cut into packets by their kinds' lengths
// (exchange/packet_framing.h); each whole packet is handled in order, and one answer is written once
// nothing but whole packets has arrived. Several packets read together get one answer between them,
// which takes a second token off the line. A packet whose end is not certain waits for the line to
// be quiet for kQuietWait.
//
// Two ends of this program may leave the exchange for the fast mode (Negotiate): an offer goes in
// place of an idle answer, and an offer read is answered in place of whatever was due. The exchange
// then hands what it has read beyond the switch to the fast mode and never reads or writes again.
//
// While nothing but idle packets has crossed for kIdleAfter, each idle answer waits kIdlePause, so
// two idle ends do not spin; anything of this end's own (AnswerNow) or any other packet ends the wait.
class Exchange {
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
  // Something of this end's own is due (a key, Enter, Browse): an idle answer that waits goes now.
  void AnswerNow();

  // Lets the run agree on the fast mode with the peer. `switchToFast` is called once, at the switch,
  // with the bytes read beyond it; the exchange is then done.
  void Negotiate(Negotiation& negotiation, std::function<void(std::string fastBytes)> switchToFast);
  bool switched() const { return switched_; }

  // Answers written (turns), and packets handled; one token on the line keeps them equal.
  std::uint64_t turns() const { return turns_; }
  std::uint64_t packetsHandled() const { return packets_; }

 private:
  enum class Row { Browse, Nick, Typing, ChatMessage, Header, Name, Close, Upload, Idle };

  void Take(std::string_view bytes, bool lineQuiet);
  // Asks the negotiation about a whole packet; true when the run has left the exchange with it.
  bool Switched(std::string_view packet);
  void Leave(std::string fastBytes);
  void HandlePacket(std::string_view packet);
  void Dispatch();
  void ReceiveData(int slot, std::string_view payload);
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
  std::function<void(std::string)> switchToFast_;
  bool switched_ = false;
  bool answerOwed_ = false;
  bool onlyIdleReceived_ = true;  // of the packets the owed answer covers
  SteadyTime lastTraffic_{};      // the last packet other than an idle one, either way
  std::uint64_t turns_ = 0;
  std::uint64_t packets_ = 0;
};

// The idle packet, also the start token.
void WriteIdle(SerialLink& link);
