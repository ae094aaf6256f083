#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fast/fast_session.h"
#include "tests/fast/random_bytes.h"
#include "tests/fast/simulated_line.h"

// An upload read from a string in memory, after `before` went by another way.
class StringSource final : public UploadSource {
 public:
  explicit StringSource(std::string bytes, FileCheck before = {}) : bytes_(std::move(bytes)), sent_(before) {}
  std::size_t Read(std::span<char> into) override;
  FileCheck Sent() const override { return sent_; }
  std::size_t taken() const { return at_; }

 private:
  std::string bytes_;
  std::size_t at_ = 0;
  FileCheck sent_;
};

// What one end received, as the chat and the transfer would see it, with the simulated time.
struct Received {
  struct Download {
    std::uint64_t announcedSize = 0;
    std::string name;
    std::string bytes;
    std::optional<bool> intact;  // set at the close
    DownloadEnd end;
    Instant closedAt{};
  };
  std::vector<std::string> nicks;
  std::vector<std::pair<std::string, Instant>> messages;
  int typingNotices = 0;
  std::array<std::vector<Download>, 3> downloads;  // per slot, in the order announced
  std::vector<int> uploadsFinished;
  struct Outcome {
    int slot;
    FileOutcome outcome;
    std::string reason;
    bool stopped;
    friend bool operator==(const Outcome&, const Outcome&) = default;
  };
  std::vector<Outcome> outcomes;  // what the peer said of this end's uploads
  std::vector<int> downloadsCancelled;  // by the peer, which sent them
  std::vector<int> uploadsCancelled;    // by the peer, which received them
  std::optional<Instant> peerGoneAt;
  bool peerLeft = false;
  std::vector<std::pair<RateReport, Instant>> rateReports;
};

// One end: a session whose port is its outgoing line, whose timer the pair runs, and whose events go
// into `received`.
class SimulatedEnd : public FastPort, public FastTimer, public FastEvents {
 public:
  SimulatedEnd(const FastSettings& settings, SimulatedLine& out, SimulatedLine& in, const Instant& now);

  void Write(std::string_view bytes) override;
  std::size_t Unsent() const override { return out_.Unsent(now_); }
  // Both lines follow; a rate in `refusedRates` is refused as a port would.
  std::string SetRate(int baud) override;
  void WakeAt(Instant at) override { wake_ = at; }

  void AcceptPeerNick(std::string_view nick) override { received.nicks.emplace_back(nick); }
  void LogTypingNotice() override { ++received.typingNotices; }
  void LogPeerMessage(std::string_view message) override { received.messages.emplace_back(message, now_); }
  void AcceptDownload(int slot, const FileAnnouncement& file) override;
  void WriteDownloadData(int slot, std::string_view bytes) override;
  void CloseDownload(int slot, const DownloadEnd& end) override;
  // Nothing is kept: a file announced for resuming is received from its start.
  KeptPart AcceptResumableDownload(int slot, const FileAnnouncement& file, FileTime) override {
    AcceptDownload(slot, file);
    return {};
  }
  void StartDownload(int, std::uint64_t) override {}
  std::uint64_t ResumeUpload(int, const KeptPart&) override { return 0; }
  void UploadFinished(int slot) override { received.uploadsFinished.push_back(slot); }
  void UploadOutcome(int slot, FileOutcome outcome, std::string_view reason, bool stopped) override {
    received.outcomes.push_back({slot, outcome, std::string(reason), stopped});
  }
  void DownloadCancelled(int slot) override { received.downloadsCancelled.push_back(slot); }
  void UploadCancelled(int slot) override { received.uploadsCancelled.push_back(slot); }
  void PeerGone() override { received.peerGoneAt = now_; }
  void PeerLeft() override { received.peerLeft = true; }
  void LineRateChanged(const RateReport& report) override { received.rateReports.push_back({report, now_}); }

  // Starts an upload of `bytes` in `slot` (0 to 2); the source lives as long as the end.
  bool Upload(int slot, std::string bytes, std::string_view name = "dosya.bin");
  // Goes on with a file of which `before` went before the switch, sending `rest`.
  bool ContinueUpload(int slot, std::string_view before, std::string rest);
  // Goes on with a download that had received `before`.
  bool ContinueDownload(int slot, std::string_view before);

  std::optional<Instant> wake() const { return wake_; }
  // The most the port ever held unsent right after a write.
  std::size_t mostUnsent() const { return mostUnsent_; }
  void ClearWake() { wake_.reset(); }

  FastSession session;
  Received received;
  std::vector<int> refusedRates;
  // The rates the port was set to, with when.
  std::vector<std::pair<int, Instant>> rates;

 private:
  Received::Download& Current(int slot) { return received.downloads[static_cast<std::size_t>(slot)].back(); }

  SimulatedLine& out_;
  SimulatedLine& in_;
  const Instant& now_;
  std::optional<Instant> wake_;
  std::size_t mostUnsent_ = 0;
  std::vector<std::unique_ptr<StringSource>> sources_;
};

// Two ends joined by two simulated lines, on a simulated clock.
class SimulatedPair {
 public:
  struct Options {
    FastSettings settings;
    SimulatedLine::Damage damage;
    std::uint64_t seed = 1;
    int lineCharactersPerSecond = 0;  // what the lines really carry; 0: the settings' rate
    std::optional<FastSettings> settingsOfB = std::nullopt;  // when b's differ from a's
  };
  explicit SimulatedPair(const Options& options);

  // Runs until `done` holds or `limit` of simulated time has passed; true when `done` held.
  bool RunUntil(const std::function<bool()>& done, Duration limit);
  void RunFor(Duration span);

  Instant now() const { return now_; }
  SimulatedLine& lineToB() { return aToB_; }
  SimulatedLine& lineToA() { return bToA_; }

 private:
  void Step();

  static constexpr int kMostStepsWithoutTime = 10'000;
  Instant now_{};
  int stepsWithoutTime_ = 0;
  SimulatedLine aToB_;
  SimulatedLine bToA_;

 public:
  SimulatedEnd a;
  SimulatedEnd b;
};

// True when every upload's bytes reached the other end in `slot` (0 to 2) whole and checked.
bool ArrivedIntact(const Received& received, int slot, const std::string& bytes);
