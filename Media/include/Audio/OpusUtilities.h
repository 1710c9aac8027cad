#pragma once

#include "Media/Audio/IAudioCodecUtilities.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace tavrin {
namespace memory {
class BufferFactory;
class DirectPointer;
}  // namespace memory
namespace media {
namespace audio {

// Opus beyond libopus's own calls: error texts, the Ogg "OpusHead" header, the 48 kHz RTP clock and
// the packet queries read from the table-of-contents byte. Immutable; shared by the Opus filters of
// one factory and usable from any thread.
class OpusUtilities final : public IAudioCodecUtilities {
public:
    // Frame duration of every Opus encoder and of the decoder's recovered frames.
    static constexpr std::chrono::microseconds kWebRtcOpusMaxEncodeFrameSize{20000};
    // The longest frame the decoder is sized for.
    static constexpr std::chrono::microseconds kWebRtcOpusMaxDecodeFrameSize{120000};
    // Size of the identification header of channel mapping family 0.
    static constexpr size_t kCodecHeaderSize = 19;

    explicit OpusUtilities(const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

    std::string FormatErrorCode(int errorCode) const override;
    std::shared_ptr<memory::Buffer> GenerateCodecHeader(const uint64_t& sampleRate,
                                                        const pipeline::audio::AudioChannels& channels) const override;

    // RTP ticks per sample at the rate; throws TavrinException for a rate Opus does not code.
    uint64_t GetRtpTimeStampMultiplier(const uint64_t& sampleRate) const;

    // Empty (and reported) when the packet cannot tell; an empty packet tells nothing.
    std::optional<uint64_t> TryGetSampleRateFromEncodedPacket(
        const std::shared_ptr<const memory::DirectPointer>& packet) const;
    std::optional<pipeline::audio::AudioChannels> TryGetChannelsFromEncodedPacket(
        const std::shared_ptr<const memory::DirectPointer>& packet) const;
    // Samples per channel that decoding the whole packet at the rate yields.
    std::optional<uint64_t> TryGetNumberOfSamplesFromEncodedPacket(
        const std::shared_ptr<const memory::DirectPointer>& packet, const uint64_t& sampleRate) const;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
