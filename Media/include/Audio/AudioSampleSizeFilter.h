#pragma once

#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class Payload;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {

// Re-frames uncompressed audio so that every payload passed on holds the same number of samples
// per channel, given by a function of the sample rate. Frames take their time stamps from the input
// payload their first sample lies in; samples a discontinuity leaves without a frame are dropped
// and the output numbering skips for them. Payloads without channels are dropped with a warning.
class AudioSampleSizeFilter final : public pipeline::ISharedPayloadFilter {
public:
    using FrameSizeFunction = std::function<uint64_t(const pipeline::audio::Audio::SampleRate&)>;

    AudioSampleSizeFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                          const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                          const std::shared_ptr<logging::Logger>& logger, pipeline::MediaProtocol protocol,
                          FrameSizeFunction frameSizeFunction);

    void Print(std::ostream* stream) const override;
    // Throws TavrinException when the frame size for the payload's sample rate is 0.
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

    uint64_t PendingNumSamples() const;

private:
    uint64_t SamplesOf(const pipeline::Payload& payload) const;
    void FlushAfterDiscontinuity(const pipeline::Payload& payload);
    std::shared_ptr<pipeline::Payload> EmitFrame();

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const pipeline::MediaProtocol protocol_;
    const uint64_t sampleSize_;
    const FrameSizeFunction frameSizeFunction_;

    uint64_t emittedFrameSizeInSamples_ = 0;
    std::deque<std::shared_ptr<pipeline::Payload>> pendingPayloads_;
    uint64_t firstPendingOffsetInSamples_ = 0;
    uint64_t nextOutputSequenceNumber_ = 0;
    boost::optional<uint64_t> lastSequenceNumberReceived_;
    boost::optional<pipeline::audio::AudioChannels> lastAudioChannelLayout_;
    boost::optional<uint64_t> lastSampleRate_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
