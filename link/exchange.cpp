/*
 * Runs one turn of the token exchange for each read that finds bytes. The whole read is taken as a
 * single packet, whose first character picks the handler, and then one row of a priority list
 * answers. Handlers run before the answer is chosen, so what they leave in the shared
 * ExchangeState can already decide this turn's packet.
 */
#include "link/exchange.h"

#include "link/exchange_hooks.h"
#include "link/exchange_state.h"
#include "link/packet.h"
#include "link/serial_link.h"
#include "link/text_stream.h"

void WriteIdle(SerialLink& link) { link.Write(std::string_view(&PacketKind::Idle, 1)); }

Exchange::Exchange(ExchangeState& state, SerialLink& link, ChatHooks& chat, TransferHooks& transfer)
    : state_(state), link_(link), chat_(chat), transfer_(transfer) {}

void Exchange::HandleReceive() {
  std::string packet = link_.ReadAll();
  // An empty read takes no turn and gets no answer; past this point size() - 1 would wrap around.
  if (packet.empty()) return;
  ++turns_;
  state_.exchangeStarted = true;
  state_.rxPacket = std::move(packet);
  state_.rxLen = state_.rxPacket.size() - 1;
  state_.rxType = state_.rxPacket.substr(0, 1);
  state_.rxPayload = state_.rxPacket.substr(1);
  Dispatch();
  SelectOutgoing();
}

void Exchange::Dispatch() {
  const std::string& payload = state_.rxPayload;
  switch (state_.rxType[0]) {
    // Text chunks pile up over several turns until a TextEnd packet has them handled.
    case PacketKind::NickChunk: state_.nickIn += payload; break;
    case PacketKind::TypingNotice: chat_.LogTypingNotice(); break;
    case PacketKind::MsgChunk: state_.msgIn += payload; break;
    case PacketKind::NameChunk: state_.nameIn += payload; break;
    case PacketKind::TextEnd: HandleTextEnd(state_, chat_, transfer_); break;
    case PacketKind::CloseNotice: transfer_.CloseDownload(payload); break;
    case PacketKind::Data1: transfer_.WriteDownloadData(1, payload); break;
    case PacketKind::Data2: transfer_.WriteDownloadData(2, payload); break;
    case PacketKind::Data3: transfer_.WriteDownloadData(3, payload); break;
    case PacketKind::SizeHeader: state_.announcedSize = DecodeSizeHeader(payload); break;
    default: break;  // the idle packet, and anything that is not a kind
  }
}

// The send priority list: the first row that holds writes the turn's one packet.
void Exchange::SelectOutgoing() {
  // Since one row is served a turn, a long message holds uploads back until its stream stops
  // sending.
  ExchangeState& s = state_;
  if (transfer_.BrowseDue()) {
    transfer_.ServeBrowseRequest();
    s.browseRequested = false;
    // Serving the request writes no answer of its own here, so an idle packet passes the token on.
    WriteIdle(link_);
  } else if (s.nickStream.sending) {
    SendNextChunk(s.nickStream, PacketKind::NickChunk, s.txPacket, link_);
  } else if (s.typingPending) {
    s.typingPending = false;
    link_.Write(std::string_view(&PacketKind::TypingNotice, 1));
  } else if (s.msgStream.sending) {
    SendNextChunk(s.msgStream, PacketKind::MsgChunk, s.txPacket, link_);
  } else if (s.headerPending) {
    s.headerPending = false;
    link_.Write(s.headerText);
  } else if (s.nameStream.sending) {
    if (SendNextChunk(s.nameStream, PacketKind::NameChunk, s.txPacket, link_)) {
      transfer_.LogNameSent();
    }
  } else if (s.closePending) {
    s.closePending = false;
    link_.Write(s.closeText);
  } else if (transfer_.UploadsActive()) {
    // The text streams use this buffer too; emptied first, it shows afterwards whether an upload
    // produced a packet, and no old chunk is sent again.
    s.txPacket.clear();
    transfer_.PumpUploads();
    if (s.txPacket.empty()) {
      WriteIdle(link_);
    } else {
      link_.Write(s.txPacket);
    }
  } else {
    WriteIdle(link_);
  }
}
