#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string_view>

#include "link/timers.h"

class ChatHooks;
class SerialLink;
class TransferHooks;
struct ExchangeState;

// The token exchange: every packet received is answered by exactly one packet.
//
// A real line delivers a packet in pieces, and a peer that holds two tokens sends two packets
// before it is answered. So the bytes that arrive are cut into packets by their kinds' lengths
// (link/packet_framing.h); each whole packet is handled in order, and one answer is written once
// nothing but whole packets has arrived. Several packets read together get one answer between them,
// which takes a second token off the line. A packet whose end is not certain waits for the line to
// be quiet for kQuietWait.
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

  // Answers written (turns), and packets handled; one token on the line keeps them equal.
  std::uint64_t turns() const { return turns_; }
  std::uint64_t packetsHandled() const { return packets_; }

 private:
  enum class Row { Browse, Nick, Typing, Message, Header, Name, Close, Upload, Idle };

  void Take(std::string_view bytes, bool lineQuiet);
  void HandlePacket(std::string_view packet);
  void Dispatch();
  void Answer();
  bool IdlePauseDue() const;
  void WriteAnswer();
  Row DueRow() const;
  void Serve(Row row);

  ExchangeState& state_;
  SerialLink& link_;
  ChatHooks& chat_;
  TransferHooks& transfer_;
  Timers& timers_;
  std::unique_ptr<Timer> quiet_;
  std::unique_ptr<Timer> idlePause_;
  bool answerOwed_ = false;
  bool onlyIdleReceived_ = true;  // of the packets the owed answer covers
  SteadyTime lastTraffic_{};      // the last packet other than an idle one, either way
  std::uint64_t turns_ = 0;
  std::uint64_t packets_ = 0;
};

// The idle packet, also the start token.
void WriteIdle(SerialLink& link);
