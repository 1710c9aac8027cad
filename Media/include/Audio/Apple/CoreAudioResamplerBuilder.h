#pragma once

#include "Media/Audio/IAudioConverterBuilder.h"

#include <boost/optional.hpp>

#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {
namespace apple {

class IAudioSession;

// The conversion filters of the device audio layer: a filter that drops empty payloads, then a
// resampler to the requested output.
class CoreAudioResamplerBuilder final : public IAudioConverterBuilder {
public:
    CoreAudioResamplerBuilder(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                              std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                              std::shared_ptr<IAudioSession> audioSession, std::shared_ptr<logging::Logger> logger);

    std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> BuildConversionFilters() const override;
    IAudioConverterBuilder& WithOutputMediaProtocol(const pipeline::MediaProtocol& protocol) override;
    IAudioConverterBuilder& WithOutputAudioChannels(const pipeline::audio::AudioChannels& channels) override;
    IAudioConverterBuilder& WithOutputAudioSampleRate(const SampleRate& sampleRate) override;
    // Not supported: logged, and the outputs stay as they are.
    IAudioConverterBuilder& WithAcceptableOutputAudioSampleRates(const std::vector<SampleRate>& sampleRates) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<IAudioSession> audioSession_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<pipeline::MediaProtocol> outputProtocol_;
    boost::optional<pipeline::audio::AudioChannels> outputChannels_;
    boost::optional<uint64_t> outputSampleRate_;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
