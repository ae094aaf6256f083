/*
 * Runs two transports against each other over two simulated lines, in simulated time. Each
 * StreamEnd serves its transport as port, timer and stream owner: the transport takes stream bytes
 * from it, writes to the outgoing line through it, and hands it received bytes and
 * acknowledgements. The test owns the clock, which both ends hold by reference. Its loop jumps to
 * the next wake-up or delivery, passes arrived characters to the opposite end, then fires due
 * timers, until both ends see all their bytes acknowledged.
 */
#include "fast/transport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>
#include <ostream>
#include <string>

#include "tests/fast/random_bytes.h"
#include "tests/fast/simulated_line.h"

namespace {

using namespace std::chrono_literals;

// One transport with a byte stream to send on each channel, the bytes it received, and how far the
// peer has acknowledged each stream.
class StreamEnd final : public FastPort, public FastTimer, public StreamEvents {
 public:
  // Keeps references to the line and the clock, so both must outlive this object. Moving the
  // caller's `now` is what moves time for Write and Unsent.
  StreamEnd(SimulatedLine& out, const Instant& now, std::array<std::string, kChannelCount> toSend)
      : transport(FastSettings{}, *this, *this, *this), out_(out), now_(now), toSend_(std::move(toSend)) {}

  void Write(std::string_view bytes) override { out_.Write(bytes, now_); }
  std::size_t Unsent() const override { return out_.Unsent(now_); }
  std::string SetRate(int) override { return "no other rate"; }
  void WakeAt(Instant at) override { wake = at; }

  bool HasStreamBytes(Channel channel) const override {
    return sentThrough_[ChannelIndex(channel)] < toSend_[ChannelIndex(channel)].size();
  }
  // Hands out each byte once, from where the last call stopped: with 10 bytes left and room for 4
  // it appends 4, and HasStreamBytes stays true for the other 6. Bytes lost on the line cannot be
  // taken from here again.
  std::size_t TakeStreamBytes(Channel channel, std::size_t room, std::string& out) override {
    std::size_t& at = sentThrough_[ChannelIndex(channel)];
    const std::string& stream = toSend_[ChannelIndex(channel)];
    const std::size_t taken = std::min(room, stream.size() - at);
    out.append(stream, at, taken);
    at += taken;
    return taken;
  }
  void OnStreamBytes(Channel channel, std::string_view bytes) override { received[ChannelIndex(channel)] += bytes; }
  void OnStreamAcknowledged(Channel channel, std::uint32_t through) override {
    // An acknowledgement may repeat the last position, but one that falls behind it fails the
    // test.
    EXPECT_FALSE(StreamBefore(through, acknowledged[ChannelIndex(channel)]));
    acknowledged[ChannelIndex(channel)] = through;
  }
  void OnPeerSilent() override { peerSilent = true; }

  FastTransport transport;
  std::optional<Instant> wake;
  std::array<std::string, kChannelCount> received;
  std::array<std::uint32_t, kChannelCount> acknowledged{};
  bool peerSilent = false;

 private:
  SimulatedLine& out_;
  const Instant& now_;
  std::array<std::string, kChannelCount> toSend_;
  std::array<std::size_t, kChannelCount> sentThrough_{};
};

struct Noise {
  const char* what;
  SimulatedLine::Damage damage;
};

void PrintTo(const Noise& noise, std::ostream* out) { *out << noise.what; }

class TransportAlone : public ::testing::TestWithParam<Noise> {};

// Nothing but the transport: a stream of random bytes on each channel, both ways, arrives exactly
// and in order, and each sender learns that the peer has all of it.
TEST_P(TransportAlone, CarriesEachStreamExactlyAndInOrder) {
  const FastSettings settings;
  SimulatedLine aToB(settings.charactersPerSecond, GetParam().damage, 11);
  SimulatedLine bToA(settings.charactersPerSecond, GetParam().damage, 12);
  Instant now{};
  // Each stream has its own length and seed, so bytes delivered to the wrong channel or end would
  // not compare equal.
  const std::array<std::string, kChannelCount> fromA{RandomBytes(6'000, 1), RandomBytes(60'000, 2)};
  const std::array<std::string, kChannelCount> fromB{RandomBytes(5'000, 3), RandomBytes(50'000, 4)};
  StreamEnd a(aToB, now, fromA);
  StreamEnd b(bToA, now, fromB);
  a.transport.Start(now);
  b.transport.Start(now);
  const auto done = [&] {
    for (const Channel channel : kChannels) {
      const std::size_t i = ChannelIndex(channel);
      if (a.acknowledged[i] != fromA[i].size() || b.acknowledged[i] != fromB[i].size()) return false;
    }
    return true;
  };
  while (!done() && now < 120s) {
    std::optional<Instant> next;
    for (const std::optional<Instant> at : {a.wake, b.wake, aToB.NextDelivery(), bToA.NextDelivery()})
      if (at && (!next || *at < *next)) next = at;
    // With no wake-up set and no delivery due, nothing could move the transfer on, so the test
    // fails here instead of spinning.
    ASSERT_TRUE(next);
    // A wake-up asked for in the past must not turn the clock back.
    now = std::max(now, *next);
    if (const std::string bytes = aToB.TakeArrived(now); !bytes.empty()) b.transport.OnBytes(bytes, now);
    if (const std::string bytes = bToA.TakeArrived(now); !bytes.empty()) a.transport.OnBytes(bytes, now);
    for (StreamEnd* end : {&a, &b}) {
      if (end->wake && *end->wake <= now) {
        // Cleared before the call, since OnTimer may ask for a new wake-up through WakeAt, which a
        // later reset would erase.
        end->wake.reset();
        end->transport.OnTimer(now);
      }
    }
  }
  ASSERT_TRUE(done()) << GetParam().what;
  EXPECT_EQ(b.received, fromA) << GetParam().what;
  EXPECT_EQ(a.received, fromB) << GetParam().what;
  EXPECT_FALSE(a.peerSilent || b.peerSilent) << GetParam().what;
}

INSTANTIATE_TEST_SUITE_P(Lines, TransportAlone,
                         ::testing::Values(Noise{"clean", {}}, Noise{"one flipped bit in 300 characters", {.flippedBitRate = 1.0 / 300}},
                                           Noise{"stalls of 16 ms after 1 % of the characters", {.stallRate = 0.01, .stall = 16ms}}));

}  // namespace
