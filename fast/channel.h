#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// A data frame belongs to one of two channels, 0 or 1, each with its own ordered byte stream, so
// that what goes in channel 0 never waits for bytes of channel 1 sent again. Channel 0 is served
// first. What the streams carry is the business of the layer above.
enum class Channel : std::uint8_t {};

inline constexpr std::size_t kChannelCount = 2;
inline constexpr std::array<Channel, kChannelCount> kChannels{Channel{0}, Channel{1}};

constexpr std::size_t ChannelIndex(Channel channel) { return static_cast<std::size_t>(channel); }
