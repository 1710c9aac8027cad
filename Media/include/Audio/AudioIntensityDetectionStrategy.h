#pragma once

#include "Media/IIntensityDetectionStrategy.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/Payload.h"

#include <boost/circular_buffer.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace media {
namespace audio {

// How loud a stream's raw PCM was lately: the peak over its last 500 ms, measured again once a
// second of media time. Keeps the state of one stream; one thread at a time.
class AudioIntensityDetectionStrategy final : public IIntensityDetectionStrategy {
public:
    static constexpr double kVeryQuietDecibels = -70.0;
    static constexpr double kQuietDecibels = -55.0;

    explicit AudioIntensityDetectionStrategy(const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

    // kLoud for what is not raw audio, with a report.
    uint8_t GetIntensityLevel(const std::shared_ptr<pipeline::Payload>& payload) const override;
    // The peak of the samples in dB of full scale; the lowest double for none or silence. Throws
    // TavrinException for a protocol that is not raw audio.
    double CalculatePeakVolumeInDb(const void* data, size_t numberOfBytes) const;

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }

private:
    struct Format {
        pipeline::MediaProtocol protocol;
        uint64_t sampleRate;
        pipeline::audio::AudioChannels channels;
    };
    struct Peak {
        double decibels;
        pipeline::Payload::TimeStamp timeStamp;
    };

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    mutable boost::optional<Format> format_;
    mutable boost::circular_buffer<uint8_t> ring_;
    mutable boost::optional<Peak> peak_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
