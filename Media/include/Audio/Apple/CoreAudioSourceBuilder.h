/*
 * Collects the settings for a microphone source through chained setters and turns them into a
 * source in BuildMediaSource. The dependencies are fixed at construction, while the settings start
 * empty or at zero and are filled in by the With methods. Graph access goes through the shared
 * renderer factory, so builders given the same factory work over one graph. The class has no lock,
 * so setting and building from different threads needs ordering by the caller.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Media/Audio/IAudioSourceBuilder.h"
#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
// A forward declaration is enough for shared_ptr members, even in the implicit destructor, because
// shared_ptr keeps the deleter from where the object was made; a unique_ptr here would need the
// full type.
template <typename T>
class PayloadPipelineFactory2;
}  // namespace pipeline
namespace threading {
class ThreadFactory;
}  // namespace threading
namespace media {
class PayloadPipelineRenderDeviceFactory;
namespace audio {
class IAudioConverterBuilder;
namespace apple {

class CoreAudioVpioSourceRendererFactory;

// Builds microphone sources over the shared graph, converted to PCM of the requested layout and
// rate; a source for the null device is a silent synthetic one that makes no graph.
class CoreAudioSourceBuilder final : public IAudioSourceBuilder {
public:
    CoreAudioSourceBuilder(
        std::shared_ptr<const memory::BufferFactory> bufferFactory,
        std::shared_ptr<pipeline::PayloadFactory> payloadFactory,
        std::shared_ptr<threading::ThreadFactory> threadFactory,
        std::shared_ptr<environment::ITimeProvider> timeProvider,
        std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory,
        std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> pipelineFactory,
        std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory,
        std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>> converterBuilderFactory,
        std::shared_ptr<CoreAudioVpioSourceRendererFactory> sourceRendererFactory,
        std::shared_ptr<logging::Logger> logger);

    // Returns the general interface, as do the next three setters, so a chain that also sets
    // channels and rate should start with those two, which keep the IAudioSourceBuilder type.
    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    // Being const, it leaves the collected settings in place, so they still apply to a later build
    // unless a setter changes them.
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;
    IAudioSourceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) override;
    IAudioSourceBuilder& WithAudioSampleRate(uint64_t sampleRate) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<threading::ThreadFactory> threadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> pipelineFactory_;
    const std::shared_ptr<const PayloadPipelineRenderDeviceFactory> renderDeviceFactory_;
    // A factory, not one builder: a converter builder such as CoreAudioResamplerBuilder remembers
    // its output settings, so sharing one would carry them from source to source.
    const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>> converterBuilderFactory_;
    const std::shared_ptr<CoreAudioVpioSourceRendererFactory> sourceRendererFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    pipeline::PayloadIdentifier identifier_{0};
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    uint64_t framesPerSecond_ = 0;
    // A set has no order, so it cannot express a preference among the accepted types.
    std::unordered_set<pipeline::MediaProtocol> acceptableOutputSampleTypes_;
    // Optional, so that an unset layout stays distinct from every real one; the two numeric
    // settings use 0 as their starting value instead.
    boost::optional<pipeline::audio::AudioChannels> channels_;
    uint64_t sampleRate_ = 0;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
