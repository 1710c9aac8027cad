#include "Media/Video/CompositeVideoSourceBuilder.h"

#include "Media/IDeviceIdCompositionStrategy.h"
#include "Media/SourceDeviceInfo.h"

#include "Common/Logging/LogLevel.h"
#include "Common/System/Checks.h"

#include <cstdio>

namespace tavrin {
namespace media {
namespace video {

CompositeVideoSourceBuilder::CompositeVideoSourceBuilder(
    const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
    const BuilderFactories& builderFactories)
    : deviceIdCompositionStrategy_(deviceIdCompositionStrategy), builderFactories_(builderFactories) {}

IVideoSourceBuilder& CompositeVideoSourceBuilder::WithDisplayDimensions(const pipeline::video::Dimensions& dimensions) {
    displayDimensions_ = dimensions;
    return *this;
}

IVideoSourceBuilder& CompositeVideoSourceBuilder::WithVideoSourceRotationMode(VideoSourceRotationMode rotationMode) {
    rotationMode_ = rotationMode;
    return *this;
}

IVideoSourceBuilder& CompositeVideoSourceBuilder::WithAutoFocusMode(AutoFocusMode autoFocusMode) {
    autoFocusMode_ = autoFocusMode;
    return *this;
}

IMediaSourceBuilder& CompositeVideoSourceBuilder::WithMediaSourceIdentifier(
    const pipeline::PayloadIdentifier& identifier) {
    identifier_ = identifier;
    return *this;
}

IMediaSourceBuilder& CompositeVideoSourceBuilder::WithSourceDevice(
    const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) {
    sourceDevice_ = sourceDevice;
    return *this;
}

IMediaSourceBuilder& CompositeVideoSourceBuilder::WithFramesPerSecond(uint64_t framesPerSecond) {
    framesPerSecond_ = framesPerSecond;
    return *this;
}

IMediaSourceBuilder& CompositeVideoSourceBuilder::WithAcceptableOutputSampleTypes(
    const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
    sampleTypes_ = sampleTypes;
    return *this;
}

std::shared_ptr<IMediaSource> CompositeVideoSourceBuilder::BuildMediaSource() const {
    TAVRIN_CHECK_AT_LEVEL(sourceDevice_, logging::LogLevel::Warn,
                          "SourceDeviceInfo must be set for CompositeVideoSourceBuilder");
    const std::string compositeId = sourceDevice_->GetId();
    const auto entry = builderFactories_.find(deviceIdCompositionStrategy_->SourceTypeFromCompositeId(compositeId));
    char message[1024];
    if (entry == builderFactories_.end()) {
        std::snprintf(message, sizeof(message), "No registered builder factory for video device ID [%s]",
                      compositeId.c_str());
        TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, message);
    }
    if (!entry->second) {
        std::snprintf(message, sizeof(message), "Registered builder factory for video device ID [%s] is null",
                      compositeId.c_str());
        TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, message);
    }

    const auto builder = entry->second->Create();
    if (displayDimensions_) {
        builder->WithDisplayDimensions(*displayDimensions_);
    }
    if (rotationMode_) {
        builder->WithVideoSourceRotationMode(*rotationMode_);
    }
    if (autoFocusMode_) {
        builder->WithAutoFocusMode(*autoFocusMode_);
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

}  // namespace video
}  // namespace media
}  // namespace tavrin
