/*
 * Collects the wanted output format and makes the filters that bring audio to it. The setters only
 * store values, and an unset one leaves that property of the payload alone. BuildConversionFilters
 * passes copies to the new filters, so later setter calls do not alter filters already made.
 */
#include "Media/Audio/Apple/CoreAudioResamplerBuilder.h"

#include "Audio/Apple/CoreAudioResampler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/Audio/ZeroSizedPayloadFilter.h"

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

CoreAudioResamplerBuilder::CoreAudioResamplerBuilder(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                                                     std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                                                     std::shared_ptr<IAudioSession> audioSession,
                                                     std::shared_ptr<logging::Logger> logger)
    : bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)),
      audioSession_(std::move(audioSession)),
      logger_(std::move(logger)) {}

// The filter for zero-sized payloads is listed ahead of the resampler, and callers should keep
// that order. Each call makes new filters, as a resampler carries the numbering and times of one
// stream and must not be shared between pipelines.
std::vector<std::shared_ptr<pipeline::ISharedPayloadFilter>> CoreAudioResamplerBuilder::BuildConversionFilters() const {
    return {std::make_shared<pipeline::audio::ZeroSizedPayloadFilter>(payloadFactory_, logger_),
            std::make_shared<CoreAudioResampler>(outputProtocol_, outputChannels_, outputSampleRate_, bufferFactory_,
                                                 payloadFactory_, audioSession_, logger_)};
}

IAudioConverterBuilder& CoreAudioResamplerBuilder::WithOutputMediaProtocol(const pipeline::MediaProtocol& protocol) {
    outputProtocol_ = protocol;
    return *this;
}

IAudioConverterBuilder& CoreAudioResamplerBuilder::WithOutputAudioChannels(
    const pipeline::audio::AudioChannels& channels) {
    outputChannels_ = channels;
    return *this;
}

// Unwraps the rate to the plain number of hertz that the resampler compares with the payload's
// rate.
IAudioConverterBuilder& CoreAudioResamplerBuilder::WithOutputAudioSampleRate(const SampleRate& sampleRate) {
    outputSampleRate_ = sampleRate.value();
    return *this;
}

// Leaves the settings as they are and logs that the list is ignored, so a caller must choose one
// rate through WithOutputAudioSampleRate.
IAudioConverterBuilder& CoreAudioResamplerBuilder::WithAcceptableOutputAudioSampleRates(
    const std::vector<SampleRate>&) {
    TAVRIN_LOG(logger_, Info)
        << "acceptableOutputAudioSampleRates setting is not supported by CoreAudioResamplerBuilder";
    return *this;
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
