#pragma once

#include <cstddef>
#include <optional>

#include "fast/fast_time.h"
#include "fast/frame_codec.h"

// The share of damaged characters in what the peer sends, as this end measures it, and when to tell
// the peer: frames with parity tell how many characters it put right; a frame without parity that
// fails its checks, at least one; a codeword beyond its parity, at least one more than the parity puts
// right. Slips (characters lost or doubled) count apart: one slip or more within a memory adds to the
// share what asks for the least parity, which puts them right, and no more. The counts fade, over two memories: the
// share is the larger of the two, so that it rises within a few frames when damage starts and falls
// only over several seconds.
class DamageMeter {
 public:
  // The peer chooses its parity from the reports as fast/parity_choice.h says, with `peerRepairs`.
  explicit DamageMeter(bool peerRepairs = false);

  // A frame, whatever became of it, has come in.
  void Heard(const DecodedFrame& frame);
  double share() const;

  // The share to report now, if one is due: when it has changed much since the last report, or
  // every few seconds while the line is damaged, or once when it has become clean.
  std::optional<double> ReportDue(Instant now) const;
  void Reported(double share, Instant now);
  // The share last reported; 0 before the first report.
  double lastReported() const { return reported_.value_or(0); }

 private:
  struct Fading {
    double memory;
    double characters;
    double damaged = 0;
    double slipped = 0;
    double share(double mostSlipShare) const;
  };
  // Slips count like damaged characters up to this share: the reader puts a slip right with the
  // least parity (2), which this share asks for with room to spare either way for some damage
  // besides; more parity would put no more slips right.
  double mostSlipShare_;
  Fading quick_;
  Fading steady_;
  std::optional<double> reported_;
  Instant reportedAt_{};
};
