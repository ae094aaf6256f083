// Arbitrary input into one fast-mode end: raw bytes, frames that pass their checks but carry anything,
// time passing, and this end's own chat and uploads, so that acknowledgements of anything meet a
// window in use; and arbitrary reads into the negotiation, whose answers must be valid ones. After every step: the frame decoder gives back what it read, the end holds no more
// than its frames and messages need, it writes no more than one frame beyond the low water, and its
// downloads open, take data and close in slots 0 to 2 only, at most three at a time. Crashes and
// sanitizer reports end the run by themselves.
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "fast/fast_session.h"
#include "fast/negotiation.h"
#include "fast/offer.h"
#include "fast/reed_solomon.h"
#include "tests/fast/simulated_line.h"
#include "tests/fast/simulated_pair.h"

namespace {

using namespace std::chrono_literals;

[[noreturn]] void Fail(const std::string& what, std::size_t step) {
  std::fprintf(stderr, "fast_fuzz: after step %zu: %s\n", step, what.c_str());
  std::abort();
}

// The fuzzer's bytes, taken from the front; zeros once they run out.
class Input {
 public:
  explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}
  bool empty() const { return bytes_.empty(); }
  std::uint8_t Byte() {
    if (bytes_.empty()) return 0;
    const std::uint8_t byte = bytes_.front();
    bytes_ = bytes_.subspan(1);
    return byte;
  }
  std::string Bytes(std::size_t count) {
    const std::size_t taken = std::min(count, bytes_.size());
    std::string out(reinterpret_cast<const char*>(bytes_.data()), taken);
    bytes_ = bytes_.subspan(taken);
    return out;
  }

 private:
  std::span<const std::uint8_t> bytes_;
};

// The end under test may raise its line rate, so the rate change's messages are taken too, and its
// peer takes compressed file data, so its uploads go compressed where they shrink.
FastSettings Settings() {
  FastSettings settings;
  settings.lineRate = 57600;
  settings.highestRate = 921600;
  settings.peerTakesCompressed = true;
  settings.peerResumes = true;
  settings.peerRepairs = true;
  return settings;
}

// The end under test: its port is a line whose far side nobody reads.
class FuzzedEnd : public FastPort, public FastTimer, public FastEvents {
 public:
  FuzzedEnd() : line_(FastSettings{}.charactersPerSecond, {}, 1), session(Settings(), *this, *this, *this) {}

  void Write(std::string_view bytes) override {
    line_.Write(bytes, now);
    // Beyond the line's rate (a peer that acknowledges frames before they can have arrived makes the
    // clock speed up) the window alone bounds what is written ahead.
    const std::size_t unsent = line_.Unsent(now);
    if (session.clockSpeed() == 1) mostAhead = std::max(mostAhead, unsent - std::min(unsent, session.lowWater()));
  }
  std::size_t Unsent() const override { return line_.Unsent(now); }
  std::string SetRate(int baud) override {
    line_.SetSenderRate(baud / 10);
    return {};
  }
  void WakeAt(Instant at) override { wake = at; }

  void AcceptPeerNick(std::string_view) override {}
  void LogTypingNotice() override {}
  void LogPeerMessage(std::string_view) override {}
  void AcceptDownload(int slot, const FileAnnouncement&) override {
    if (Open(slot, "announced")) problem = "slot " + std::to_string(slot) + " announced while open";
    Open(slot, "announced") = true;
  }
  void WriteDownloadData(int slot, std::string_view) override {
    if (!Open(slot, "data")) problem = "data for slot " + std::to_string(slot) + ", which is not open";
  }
  void CloseDownload(int slot, const DownloadEnd&) override {
    if (!Open(slot, "closed")) problem = "slot " + std::to_string(slot) + " closed while not open";
    Open(slot, "closed") = false;
  }
  KeptPart AcceptResumableDownload(int slot, const FileAnnouncement&, FileTime) override {
    if (Open(slot, "announced")) problem = "slot " + std::to_string(slot) + " announced for resuming while open";
    return {};
  }
  void StartDownload(int slot, std::uint64_t) override {
    if (Open(slot, "announced")) problem = "slot " + std::to_string(slot) + " started while open";
    Open(slot, "announced") = true;
  }
  std::uint64_t ResumeUpload(int, const KeptPart& kept) override { return kept.prefix.length; }
  void UploadFinished(int) override {}
  void UploadOutcome(int, FileOutcome, std::string_view, bool) override {}
  void DownloadCancelled(int) override {}
  void UploadCancelled(int) override {}
  void PeerGone() override {}
  void PeerLeft() override {}
  void LineRateChanged(const RateReport&) override {}

  // Lets time pass, delivering the line's characters to nobody and the timer to the session.
  void Advance(Duration span) {
    const Instant end = now + span;
    while (wake && *wake <= end) {
      now = std::max(now, *wake);
      wake.reset();
      session.OnTimer(now);
    }
    now = end;
    line_.TakeArrived(now);
  }

  bool& Open(int slot, const char* what) {
    if (slot < 0 || slot >= kSlotCount) {
      problem = std::string(what) + " in slot " + std::to_string(slot);
      return outOfRange_;
    }
    return open_[static_cast<std::size_t>(slot)];
  }

  Instant now{};
  std::optional<Instant> wake;
  std::size_t mostAhead = 0;  // characters on the line beyond the low water, at most, at the line's rate
  std::string problem;
  std::vector<std::unique_ptr<StringSource>> sources;

 private:
  SimulatedLine line_;
  std::array<bool, kSlotCount> open_{};
  bool outOfRange_ = false;

 public:
  FastSession session;
};

void CheckDecoderRoundTrip(const std::string& stuffed, std::size_t step) {
  const DecodedFrame decoded = DecodeFrame(stuffed, kMaxFramePayload);
  if (decoded.status != DecodedFrame::Status::Good) return;
  std::string again;
  EncodeFrame(decoded.header, decoded.payload, again);
  again.pop_back();
  const DecodedFrame twice = DecodeFrame(again, kMaxFramePayload);
  if (twice.status != DecodedFrame::Status::Good || !(twice.header == decoded.header) || twice.payload != decoded.payload)
    Fail("a good frame does not survive encoding again", step);
}

// A repair that checks, of anything, for any frame.
std::string CheckedRepair(Input& in) {
  const std::uint8_t seq = in.Byte();
  const std::size_t parity = 2 + 2 * (in.Byte() % 32);
  std::string repair;
  EncodeRepair(seq, in.Bytes(1 + in.Byte() * 16u), parity, in.Byte() % 2 == 0 ? 0 : parity, repair);
  return repair;
}

// A data or acknowledgement frame with every field from the input and a payload that checks.
std::string CheckedFrame(Input& in, std::uint8_t kind) {
  if ((kind & 0x08) != 0) return CheckedRepair(in);
  FrameHeader header;
  header.hasData = (kind & 0x10) != 0;
  header.channel = (kind & 0x20) != 0 ? kTransferChannel : kChatChannel;
  header.hasNak = (kind & 0x40) != 0;
  header.seq = in.Byte();
  header.ack = in.Byte();
  header.received = static_cast<std::uint16_t>(in.Byte() << 8 | in.Byte());
  header.nak = in.Byte();
  std::string payload;
  // A stream offset near the start, so that pieces meet the streams' windows, then anything.
  if (header.hasData) payload = EncodePiece(in.Byte() * 16u, in.Bytes(1 + in.Byte() * 4u));
  std::string frame;
  EncodeFrame(header, payload, frame);
  return frame;
}

void LocalAction(FuzzedEnd& end, Input& in) {
  const std::uint8_t what = in.Byte();
  const int slot = what % 5 - 1;  // -1 and 3 are out of range on purpose
  if (what & 0x80) {
    end.session.SendMessage(in.Bytes(in.Byte()));
    return;
  }
  const std::size_t length = in.Byte() * 16u;
  end.sources.push_back(std::make_unique<StringSource>(std::string(length, 'u')));
  end.session.StartUpload(slot, {.size = length, .name = in.Bytes(in.Byte() % 16)}, *end.sources.back());
}

void Negotiate(Negotiation& negotiation, Input& in, std::uint8_t kind, std::size_t step) {
  if ((kind & 0x80) != 0) negotiation.OfferInPlaceOfIdle();
  const Negotiation::Verdict verdict = negotiation.OnRead(in.Bytes(in.Byte() % 32), (kind & 0x40) != 0);
  if (verdict.action != Negotiation::Verdict::Action::Accept) return;
  const std::string_view copy = std::string_view(verdict.answer).substr(0, kOfferLength);
  const std::optional<FastOffer> answer = DecodeOffer(copy);
  if (!answer || answer->role != FastOffer::Role::Accept || verdict.answer != std::string(copy) + std::string(copy))
    Fail("an answer that is not a valid accept, twice", step);
}

void Step(FuzzedEnd& end, Negotiation& negotiation, Input& in, std::size_t step) {
  const std::uint8_t kind = in.Byte();
  switch (kind % 5) {
    case 0: {
      const std::string raw = in.Bytes(in.Byte());
      CheckDecoderRoundTrip(raw, step);
      end.session.OnBytes(raw, end.now);
      break;
    }
    case 1: end.session.OnBytes(CheckedFrame(in, kind), end.now); break;
    case 2: end.Advance(std::chrono::milliseconds(in.Byte()) * 16); break;
    case 3: LocalAction(end, in); break;
    default: Negotiate(negotiation, in, kind, step); break;
  }
}

// The reader holds the frame it collects and one with parity cut short, each at most the longest
// frame with the most parity, and the transport the stuffed forms of 8 damaged frames for repairs and
// of an unreadable one until the next data frame tells which it was.
const std::size_t kHeldBound = 2 * EncodedFrameSize(kMaxFramePayload, ReedSolomon::kMostParity) +
                               9 * EncodedFrameSize(kMaxFramePayload, ReedSolomon::kMostParity) +
                               2 * (StreamReassembler::kHoldSpan + kMessageHeaderSize + kMaxMessageBody);

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedEnd end;
  end.session.Start(end.now);
  Negotiation negotiation(false, FastSettings{});
  Input in(std::span(data, size));
  const FastSettings settings;
  for (std::size_t step = 0; !in.empty(); ++step) {
    Step(end, negotiation, in, step);
    if (!end.problem.empty()) Fail(end.problem, step);
    if (end.session.heldBytes() > kHeldBound) Fail("holds " + std::to_string(end.session.heldBytes()) + " bytes", step);
    if (end.mostAhead > EncodedFrameSize(settings.peerMaxPayload, ReedSolomon::kMostParity))
      Fail("wrote " + std::to_string(end.mostAhead) + " bytes beyond the low water", step);
  }
  end.Advance(10s);
  return 0;
}
