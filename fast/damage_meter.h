#pragma once

#include <cstddef>
#include <optional>

#include "fast/fast_time.h"
#include "fast/frame_codec.h"

// The share of damaged characters in what the peer sends, as this end measures it, and when to tell
// the peer: frames with parity tell how many characters it put right; a frame without parity that
// fails its checks, at least one; a codeword beyond its parity, at least one more than the parity puts
// right. Both counts fade with a memory of some 20,000 characters, so the share follows the line
// within a few seconds.
class DamageMeter {
 public:
  DamageMeter();

  // A frame, whatever became of it, has come in.
  void Heard(const DecodedFrame& frame);
  double share() const { return damaged_ / characters_; }

  // The share to report now, if one is due: when it has changed much since the last report, or
  // every few seconds while the line is damaged, or once when it has become clean.
  std::optional<double> ReportDue(Instant now) const;
  void Reported(double share, Instant now);

 private:
  double characters_;
  double damaged_ = 0;
  std::optional<double> reported_;
  Instant reportedAt_{};
};
