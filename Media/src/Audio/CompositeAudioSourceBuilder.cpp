#include "Media/Audio/CompositeAudioSourceBuilder.h"

#include "Media/IDeviceIdCompositionStrategy.h"
#include "Media/SourceDeviceInfo.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/Checks.h"

#include <cstdio>

namespace tavrin {
namespace media {
namespace audio {

CompositeAudioSourceBuilder::CompositeAudioSourceBuilder(
    const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
    const BuilderFactories& builderFactories)
    : deviceIdCompositionStrategy_(deviceIdCompositionStrategy), builderFactories_(builderFactories) {}

IAudioSourceBuilder& CompositeAudioSourceBuilder::WithAudioChannels(pipeline::audio::AudioChannels channels) {
    channels_ = channels;
    return *this;
}

IAudioSourceBuilder& CompositeAudioSourceBuilder::WithAudioSampleRate(uint64_t sampleRate) {
    sampleRate_ = sampleRate;
    return *this;
}

IMediaSourceBuilder& CompositeAudioSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& CompositeAudioSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& CompositeAudioSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IMediaSourceBuilder& CompositeAudioSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    sampleTypes_ = sampleTypes;
    return *this;
}

std::shared_ptr<IMediaSource> CompositeAudioSourceBuilder::BuildMediaSource() const {
    TAVRIN_CHECK_AT_LEVEL(sourceDevice_, logging::LogLevel::Warn,
                          "SourceDeviceInfo must be set for CompositeAudioSourceBuilder");
    const std::string compositeId = sourceDevice_->GetId();
    const auto entry = builderFactories_.find(deviceIdCompositionStrategy_->SourceTypeFromCompositeId(compositeId));
    char message[1024];
    if (entry == builderFactories_.end()) {
        std::snprintf(message, sizeof(message), "No registered builder factory for audio device ID [%s]",
                      compositeId.c_str());
        TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, message);
    }
    if (!entry->second) {
        std::snprintf(message, sizeof(message), "Registered builder factory for audio device ID [%s] is null",
                      compositeId.c_str());
        TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, message);
    }

    const auto builder = entry->second->Create();
    if (channels_) {
        builder->WithAudioChannels(*channels_);
    }
    if (sampleRate_) {
        builder->WithAudioSampleRate(*sampleRate_);
    }
    if (identifier_) {
        builder->WithMediaSourceIdentifier(*identifier_);
    }
    if (framesPerSecond_) {
        builder->WithFramesPerSecond(*framesPerSecond_);
    }
    if (sampleTypes_) {
        builder->WithAcceptableOutputSampleTypes(*sampleTypes_);
    }
    const auto ownDevice =
        std::make_shared<const SourceDeviceInfo>(sourceDevice_->GetName(), sourceDevice_->GetMediaType(),
                                                 deviceIdCompositionStrategy_->DeviceIdFromCompositeId(compositeId));
    return builder->WithSourceDevice(ownDevice).BuildMediaSource();
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
