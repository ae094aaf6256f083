#pragma once

#include <cstddef>

// Chooses the payload length of new data frames from the damage measured on the line. A frame of n
// characters is lost with probability of about n·p when p characters in one are damaged, and costs
// a fixed overhead h besides its payload, so the payload that moves most data is about sqrt(h/p):
// about 1 KiB on a clean line, about 100 bytes with one damaged character in 1,000. p is estimated
// from the frames found lost over the last few tens of thousands of characters sent, so the length
// shrinks soon after damage starts and grows back when it stops.
class FrameLengthTuner {
 public:
  FrameLengthTuner(std::size_t minPayload, std::size_t maxPayload);

  // A data frame of `characters` went out.
  void Sent(std::size_t characters);
  // `frames` data frames were found lost or damaged.
  void Lost(std::size_t frames);
  // The frames go with other parity from now on: the losses counted so far no longer tell how many
  // are lost, and the measurement starts again.
  void Restart();

  std::size_t payload() const;
  // The estimated share of damaged characters.
  double damageRate() const;

 private:
  std::size_t minPayload_;
  std::size_t maxPayload_;
  double characters_;  // characters sent, older ones weighing less
  double lost_ = 0;    // frames lost, weighed alike
};
