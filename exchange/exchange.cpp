#include "exchange/exchange.h"

#include <optional>
#include <utility>

#include "exchange/exchange_hooks.h"
#include "exchange/exchange_state.h"
#include "exchange/packet.h"
#include "exchange/packet_framing.h"
#include "exchange/text_stream.h"
#include "fast/negotiation.h"
#include "ports/serial_link.h"

namespace {

// Hands `buffer` to `consume` and empties it, unless it is empty.
template <typename Consume>
bool Complete(std::string& buffer, Consume consume) {
  if (buffer.empty()) return false;
  consume(std::exchange(buffer, {}));
  return true;
}

}  // namespace

void WriteIdle(SerialLink& link) { link.Write(std::string_view(&PacketKind::Idle, 1)); }

Exchange::Exchange(ExchangeState& state, SerialLink& link, ChatHooks& chat, TransferHooks& transfer,
                   Timers& timers)
    : state_(state),
      link_(link),
      chat_(chat),
      transfer_(transfer),
      timers_(timers),
      quiet_(timers.Make([this] {
        const std::string more = link_.ReadAll();  // a last look at the port before giving up
        Take(more, more.empty());
      })),
      idlePause_(timers.Make([this] { WriteAnswer(); })),
      lastTraffic_(timers.Now()) {}

Exchange::~Exchange() = default;

void Exchange::Negotiate(Negotiation& negotiation, SwitchToFast switchToFast) {
  negotiation_ = &negotiation;
  switchToFast_ = std::move(switchToFast);
}

void Exchange::Restart() {
  state_ = ExchangeState{};
  quiet_->Stop();
  idlePause_->Stop();
  negotiation_ = nullptr;
  switchToFast_ = nullptr;
  switched_ = false;
  answerOwed_ = false;
  onlyIdleReceived_ = true;
  lastTraffic_ = timers_.Now();
}

void Exchange::HandleReceive() { HandleReceive(link_.ReadAll()); }

void Exchange::HandleReceive(std::string_view bytes) {
  if (!switched_) Take(bytes, false);
}

void Exchange::Take(std::string_view bytes, bool lineQuiet) {
  if (switched_ || (bytes.empty() && !lineQuiet)) return;
  state_.exchangeStarted = true;  // the peer is sending: a token is on the line, ours to answer
  quiet_->Stop();
  idlePause_->Stop();  // a packet has come: the answer is chosen again once it is handled
  std::string& pending = state_.rxPending;
  pending += bytes;
  while (!pending.empty()) {
    const std::size_t length = lineQuiet ? QuietPacketLength(pending) : CertainPacketLength(pending);
    if (length == 0) break;
    const std::string packet = pending.substr(0, length);
    pending.erase(0, length);
    if (SwitchIfAgreed(packet)) return;
    HandlePacket(packet);
  }
  if (!pending.empty()) {
    quiet_->Start(kQuietWait);
  } else if (answerOwed_) {
    Answer();
  }
}

// The accepter's switch point is right after writing its answer, in place of this turn's packet; the
// offerer's is on reading the answer (or the accepter's frames). Either way the switch falls between
// two whole packets, and everything read beyond it is the fast mode's.
bool Exchange::SwitchIfAgreed(std::string_view packet) {
  if (negotiation_ == nullptr) return false;
  Negotiation::Verdict verdict = negotiation_->OnRead(packet, IsPacketKind(packet.front()));
  switch (verdict.action) {
    case Negotiation::Verdict::Action::Accept:
      link_.Write(verdict.answer);
      Leave(std::exchange(state_.rxPending, {}));
      return true;
    case Negotiation::Verdict::Action::Switch:
      Leave(verdict.fastBytes + std::exchange(state_.rxPending, {}));
      return true;
    case Negotiation::Verdict::Action::Legacy:
    case Negotiation::Verdict::Action::Ignore:
      return false;
  }
  return false;
}

void Exchange::Leave(std::string fastBytes) {
  switched_ = true;
  answerOwed_ = false;
  quiet_->Stop();
  idlePause_->Stop();
  switchToFast_(std::move(fastBytes), TakeUnsent());
}

UnsentWork Exchange::TakeUnsent() {
  ExchangeState& s = state_;
  UnsentWork unsent{.nick = std::exchange(s.nickStream.sending, false),
                    .message = std::exchange(s.msgStream.sending, false),
                    .announcedUpload = std::nullopt,
                    .closedUpload = std::nullopt};
  const bool headerUnsent = std::exchange(s.headerPending, false);
  const bool nameUnsent = std::exchange(s.nameStream.sending, false);
  if (headerUnsent || nameUnsent) unsent.announcedUpload = s.announcedUpload;
  if (std::exchange(s.closePending, false)) unsent.closedUpload = s.closedUpload;
  s.nickIn.clear();
  s.msgIn.clear();
  s.nameIn.clear();
  return unsent;
}

void Exchange::SendNick(std::string wireNick) { StartStream(state_.nickStream, std::move(wireNick)); }

void Exchange::SendMessage(std::string wireMessage) { StartStream(state_.msgStream, std::move(wireMessage)); }

void Exchange::AnnounceUpload(int slot, std::uint64_t size, std::string wireName) {
  state_.headerText = EncodeSizeHeader(size);
  state_.headerPending = true;
  state_.announcedUpload = slot;
  StartStream(state_.nameStream, std::move(wireName));
}

void Exchange::CloseUpload(int slot) {
  state_.closePending = true;
  state_.closedUpload = slot;
}

bool Exchange::AnnouncementDue() const {
  return state_.headerPending || state_.nameStream.sending || state_.closePending;
}

void Exchange::PutTokenIfSilent() {
  if (state_.exchangeStarted || switched_) return;
  WriteIdle(link_);
  state_.exchangeStarted = true;
}

void Exchange::HandlePacket(std::string_view packet) {
  if (!answerOwed_) ++turns_;
  ++packets_;
  answerOwed_ = true;
  state_.rxPacket = packet;
  state_.rxLen = packet.size() - 1;
  state_.rxType = packet.substr(0, 1);
  state_.rxPayload = packet.substr(1);
  if (packet.front() != PacketKind::Idle) {
    onlyIdleReceived_ = false;
    lastTraffic_ = timers_.Now();
  }
  Dispatch();
}

void Exchange::Dispatch() {
  const std::string& payload = state_.rxPayload;
  switch (state_.rxType[0]) {
    case PacketKind::NickChunk: state_.nickIn += payload; break;
    case PacketKind::TypingNotice: chat_.LogTypingNotice(); break;
    case PacketKind::MsgChunk: state_.msgIn += payload; break;
    case PacketKind::NameChunk: state_.nameIn += payload; break;
    case PacketKind::TextEnd: HandleTextEnd(); break;
    case PacketKind::CloseNotice: CloseDownload(payload); break;
    case PacketKind::Data1:
    case PacketKind::Data2:
    case PacketKind::Data3: ReceiveData(state_.rxType[0] - PacketKind::Data1, payload); break;
    case PacketKind::SizeHeader: state_.announcedSize = DecodeSizeHeader(payload); break;
    default: break;  // the idle packet, and anything that is not a kind
  }
}

// The first non-empty receive buffer (nickname, message, file name) goes to its consumer and is
// emptied; the others wait for their own TextEnd.
void Exchange::HandleTextEnd() {
  Complete(state_.nickIn, [&](const std::string& nick) { chat_.AcceptPeerNick(nick); }) ||
      Complete(state_.msgIn, [&](const std::string& message) { chat_.LogPeerMessage(message); }) ||
      Complete(state_.nameIn, [&](const std::string& name) {
        transfer_.AcceptDownload(name, static_cast<std::uint64_t>(state_.announcedSize));
      });
}

void Exchange::CloseDownload(std::string_view payload) {
  if (const std::optional<int> slot = DecodeCloseNotice(payload)) transfer_.CloseDownload(*slot);
}

void Exchange::ReceiveData(int slot, std::string_view payload) {
  const DataPayload data = DecodeDataPayload(payload);
  transfer_.WriteDownloadData(slot, data.bytes, data.wellFormed);
}

void Exchange::Answer() {
  if (IdlePauseDue()) {
    idlePause_->Start(kIdlePause);
    return;
  }
  WriteAnswer();
}

bool Exchange::IdlePauseDue() const {
  return onlyIdleReceived_ && timers_.Now() - lastTraffic_ >= kIdleAfter && DueRow() == Row::Idle;
}

void Exchange::AnswerNow() {
  if (switched_ || !idlePause_->Running()) return;
  idlePause_->Stop();
  WriteAnswer();
}

void Exchange::WriteAnswer() {
  answerOwed_ = false;
  onlyIdleReceived_ = true;
  const Row row = DueRow();
  if (row != Row::Idle) lastTraffic_ = timers_.Now();
  Serve(row);
}

// The send priority list: the first row that holds writes the turn's one packet.
Exchange::Row Exchange::DueRow() const {
  const ExchangeState& s = state_;
  // An offer waits for its answer: what this end sends now could be lost if the peer has switched.
  if (negotiation_ != nullptr && negotiation_->holdsSending()) return Row::Idle;
  if (transfer_.BrowseDue()) return Row::Browse;
  if (s.nickStream.sending) return Row::Nick;
  if (chat_.TypingDue()) return Row::Typing;
  if (s.msgStream.sending) return Row::ChatMessage;
  if (s.headerPending) return Row::Header;
  if (s.nameStream.sending) return Row::Name;
  if (s.closePending) return Row::Close;
  if (transfer_.UploadsActive()) return Row::Upload;
  return Row::Idle;
}

void Exchange::Serve(Row row) {
  ExchangeState& s = state_;
  switch (row) {
    case Row::Browse:
      transfer_.ServeBrowseRequest();
      WriteIdle(link_);
      break;
    case Row::Nick:
      SendNextChunk(s.nickStream, PacketKind::NickChunk, s.txPacket, link_);
      break;
    case Row::Typing:
      chat_.TypingSent();
      link_.Write(std::string_view(&PacketKind::TypingNotice, 1));
      break;
    case Row::ChatMessage:
      SendNextChunk(s.msgStream, PacketKind::MsgChunk, s.txPacket, link_);
      break;
    case Row::Header:
      s.headerPending = false;
      link_.Write(s.headerText);
      break;
    case Row::Name:
      if (SendNextChunk(s.nameStream, PacketKind::NameChunk, s.txPacket, link_)) {
        transfer_.LogNameSent(s.announcedUpload);
      }
      break;
    case Row::Close:
      s.closePending = false;
      link_.Write(CloseNoticePacket(s.closedUpload));
      break;
    case Row::Upload:
      SendUploadBytes();
      break;
    case Row::Idle:
      WriteIdleOrOffer();
      break;
  }
}

// A turn whose file has just ended carries no bytes: an idle packet goes instead.
void Exchange::SendUploadBytes() {
  const UploadBytes upload = transfer_.PumpUploads(state_.uploadTurn);
  state_.uploadTurn = upload.nextTurn;
  if (upload.bytes.empty()) {
    state_.txPacket.clear();
    WriteIdle(link_);
    return;
  }
  state_.txPacket = EncodeDataPacket(upload.slot, upload.bytes);
  link_.Write(state_.txPacket);
}

// Only the idle packet of a turn with nothing due makes way for the offer: never the start token, the
// answer to a browse turn or that of a turn whose file has just ended.
void Exchange::WriteIdleOrOffer() {
  const std::optional<std::string> offer = negotiation_ != nullptr ? negotiation_->OfferInPlaceOfIdle() : std::nullopt;
  if (offer) {
    link_.Write(*offer);
  } else {
    WriteIdle(link_);
  }
}
