/*
 * Keeps the collaborators and settings of an audio source builder for DeckLink cards. The
 * collaborators are fixed at construction, while the setters fill in the settings afterwards and
 * return a builder reference for chaining. Three of the collaborators can be read back through
 * getters. No order is required between the setters, but the return types limit how calls can be
 * chained.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Media/Audio/IAudioConverterBuilder.h"
#include "Media/Audio/IAudioSourceBuilder.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>
#include <unordered_set>

namespace tavrin {
namespace environment {
// Forward declarations are enough for the collaborators, because this header just copies and
// stores shared_ptrs to them; code that calls into one needs its full definition.
class ITimeProvider;
}  // namespace environment
namespace event {
class EventHandlerFactory;
}  // namespace event
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class DeckLinkMediaSourceOptions;
class DeckLinkMediaSourceReaderFactory;
class PayloadPipelineRenderDeviceFactory;
}  // namespace media
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
// The template parameters must match those of the real definition. The argument used below,
// SharedPayloadFlow, comes from PayloadFlows.h.
template <typename T>
class PayloadPipelineFactory2;
namespace threading {
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
namespace audio {

// Stands for audio captured from DeckLink cards, which this platform does not have: settings are
// taken (an empty set of sample types is refused) and every build throws TavrinException.
class DeckLinkAudioSourceBuilder final : public IAudioSourceBuilder {
public:
    // Copies each pointer, so the builder shares ownership of all its collaborators. None is
    // checked for null here, and the initializers follow the declaration order of the fields,
    // which is the order they run in.
    DeckLinkAudioSourceBuilder(
        const std::shared_ptr<DeckLinkMediaSourceReaderFactory>& deckLinkMediaSourceReaderFactory,
        const std::shared_ptr<environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>>&
            audioConverterBuilderFactory,
        const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>>&
            payloadPipelineFactory,
        const std::shared_ptr<PayloadPipelineRenderDeviceFactory>& payloadPipelineRenderDeviceFactory,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            threadFilterBuilderFactory,
        const std::shared_ptr<event::EventHandlerFactory>& eventHandlerFactory,
        const std::shared_ptr<const DeckLinkMediaSourceOptions>& deckLinkMediaSourceOptions,
        const std::shared_ptr<logging::Logger>& logger)
        : deckLinkMediaSourceReaderFactory_(deckLinkMediaSourceReaderFactory),
          timeProvider_(timeProvider),
          bufferFactory_(bufferFactory),
          payloadFactory_(payloadFactory),
          audioConverterBuilderFactory_(audioConverterBuilderFactory),
          payloadPipelineFactory_(payloadPipelineFactory),
          payloadPipelineRenderDeviceFactory_(payloadPipelineRenderDeviceFactory),
          threadFilterBuilderFactory_(threadFilterBuilderFactory),
          eventHandlerFactory_(eventHandlerFactory),
          deckLinkMediaSourceOptions_(deckLinkMediaSourceOptions),
          logger_(logger) {}

    // Returns the general builder type, so a chain that starts here goes on with the general
    // setters. To set everything in one chain, call the audio setters first:
    // WithAudioChannels(c).WithAudioSampleRate(r).WithSourceDevice(d).
    IMediaSourceBuilder& WithMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) override;
    IMediaSourceBuilder& WithSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) override;
    IMediaSourceBuilder& WithFramesPerSecond(uint64_t framesPerSecond) override;
    // Throws TavrinException for an empty set, which leaves the stored one.
    IMediaSourceBuilder& WithAcceptableOutputSampleTypes(
        const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) override;
    // Being const, a build attempt leaves the recorded settings as they were.
    std::shared_ptr<IMediaSource> BuildMediaSource() const override;
    IAudioSourceBuilder& WithAudioChannels(pipeline::audio::AudioChannels channels) override;
    IAudioSourceBuilder& WithAudioSampleRate(uint64_t sampleRate) override;

    // The getters return references to the builder's own pointers, valid while the builder lives;
    // copy the shared_ptr to keep the object longer.
    const std::shared_ptr<DeckLinkMediaSourceReaderFactory>& GetDeckLinkMediaSourceReaderFactory() const {
        return deckLinkMediaSourceReaderFactory_;
    }
    const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>>&
    GetAudioConverterBuilderFactory() const {
        return audioConverterBuilderFactory_;
    }
    const std::shared_ptr<const DeckLinkMediaSourceOptions>& GetDeckLinkMediaSourceOptions() const {
        return deckLinkMediaSourceOptions_;
    }

private:
    // The const pointers cannot be reseated, so the collaborators stay the same for the builder's
    // lifetime and the builder cannot be copy-assigned.
    const std::shared_ptr<DeckLinkMediaSourceReaderFactory> deckLinkMediaSourceReaderFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    // A converter builder collects output settings through its setters; holding a factory avoids
    // tying this class to one such builder and its settings.
    const std::shared_ptr<const generic::IFactory<IAudioConverterBuilder, meta::TypeList<>>>
        audioConverterBuilderFactory_;
    const std::shared_ptr<const pipeline::PayloadPipelineFactory2<pipeline::SharedPayloadFlow>> payloadPipelineFactory_;
    const std::shared_ptr<PayloadPipelineRenderDeviceFactory> payloadPipelineRenderDeviceFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        threadFilterBuilderFactory_;
    const std::shared_ptr<event::EventHandlerFactory> eventHandlerFactory_;
    const std::shared_ptr<const DeckLinkMediaSourceOptions> deckLinkMediaSourceOptions_;
    const std::shared_ptr<logging::Logger> logger_;

    pipeline::PayloadIdentifier identifier_{0};
    // Null until WithSourceDevice is given a device.
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    // The optional tells a layout that was never set from one that was. The two numbers below have
    // no such mark: 0 is their initial value, so an explicit 0 looks the same as no call.
    boost::optional<pipeline::audio::AudioChannels> channels_;
    uint64_t sampleRate_ = 0;
    uint64_t framesPerSecond_ = 0;
    // Starts empty, and since the setter refuses an empty set, empty means that no set has been
    // accepted yet.
    std::unordered_set<pipeline::MediaProtocol> acceptableOutputSampleTypes_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
