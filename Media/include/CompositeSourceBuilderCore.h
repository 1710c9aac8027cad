#pragma once

#include "Media/IDeviceIdCompositionStrategy.h"
#include "Media/IMediaSourceBuilder.h"
#include "Media/MediaSourceType.h"
#include "Media/SourceDeviceInfo.h"

#include "Common/Generic/IFactory.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Meta/TypeList.h"
#include "Common/System/Checks.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <unordered_set>
#include <utility>

namespace tavrin {
namespace media {

// What the audio and the video composite source builders share: the settings of every media source
// builder, and the routing of a composite device id ("<source type>#<own id>") to a fresh builder of
// the type registered for it. The composite applies its own media type's settings in between.
template <typename TBuilder>
class CompositeSourceBuilderCore {
public:
    using BuilderFactory = generic::IFactory<TBuilder, meta::TypeList<>>;
    using BuilderFactories = std::map<MediaSourceType, std::shared_ptr<BuilderFactory>>;

    // kind names the media type in failure texts ("audio", "video"); owner names the composite.
    CompositeSourceBuilderCore(const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy,
                               const BuilderFactories& builderFactories, const char* kind, const char* owner)
        : deviceIdCompositionStrategy_(deviceIdCompositionStrategy),
          builderFactories_(builderFactories),
          kind_(kind),
          owner_(owner) {}

    void SetMediaSourceIdentifier(const pipeline::PayloadIdentifier& identifier) { identifier_ = identifier; }
    void SetSourceDevice(const std::shared_ptr<const ISourceDeviceInfo>& sourceDevice) { sourceDevice_ = sourceDevice; }
    void SetFramesPerSecond(uint64_t framesPerSecond) { framesPerSecond_ = framesPerSecond; }
    void SetAcceptableOutputSampleTypes(const std::unordered_set<pipeline::MediaProtocol>& sampleTypes) {
        sampleTypes_ = sampleTypes;
    }

    const BuilderFactories& GetBuilderFactories() const { return builderFactories_; }

    // A new builder of the recorded device's source type; throws TavrinException without a device,
    // without a factory for the type, or with an empty one.
    std::shared_ptr<TBuilder> CreateBuilder() const {
        TAVRIN_CHECK_AT_LEVEL(sourceDevice_, logging::LogLevel::Warn, "SourceDeviceInfo must be set for " << owner_);
        const std::string compositeId = sourceDevice_->GetId();
        const auto entry = builderFactories_.find(deviceIdCompositionStrategy_->SourceTypeFromCompositeId(compositeId));
        TAVRIN_CHECK_AT_LEVEL(entry != builderFactories_.end(), logging::LogLevel::Warn,
                              Cut("No registered builder factory for " + kind_ + " device ID [" + compositeId + "]"));
        TAVRIN_CHECK_AT_LEVEL(
            entry->second, logging::LogLevel::Warn,
            Cut("Registered builder factory for " + kind_ + " device ID [" + compositeId + "] is null"));
        return entry->second->Create();
    }

    // Hands builder the settings that were set and a copy of the device that carries its own id, then
    // builds through it.
    std::shared_ptr<IMediaSource> Build(TBuilder& builder) const {
        if (identifier_) {
            builder.WithMediaSourceIdentifier(*identifier_);
        }
        if (framesPerSecond_) {
            builder.WithFramesPerSecond(*framesPerSecond_);
        }
        if (sampleTypes_) {
            builder.WithAcceptableOutputSampleTypes(*sampleTypes_);
        }
        const auto ownDevice = std::make_shared<const SourceDeviceInfo>(
            *sourceDevice_, deviceIdCompositionStrategy_->DeviceIdFromCompositeId(sourceDevice_->GetId()));
        return builder.WithSourceDevice(ownDevice).BuildMediaSource();
    }

private:
    // A failure text keeps at most 1023 characters, so that an overlong device id cannot flood the log.
    static std::string Cut(std::string text) {
        constexpr size_t kLongestText = 1023;
        if (text.size() > kLongestText) {
            text.resize(kLongestText);
        }
        return text;
    }

    const std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    const BuilderFactories builderFactories_;
    const std::string kind_;
    const std::string owner_;
    boost::optional<pipeline::PayloadIdentifier> identifier_;
    std::shared_ptr<const ISourceDeviceInfo> sourceDevice_;
    boost::optional<uint64_t> framesPerSecond_;
    boost::optional<std::unordered_set<pipeline::MediaProtocol>> sampleTypes_;
};

}  // namespace media
}  // namespace tavrin
