#pragma once

#include "Media/Audio/CompositeAudioSourceBuilder.h"

#include <memory>

namespace tavrin {
namespace media {
class IDeviceIdCompositionStrategy;
namespace audio {

// Collects one audio source builder factory per source type and makes factories of composite
// builders over them. A factory it makes holds the registrations as they were when it was made.
class CompositeAudioSourceBuilderFactoryBuilder final {
public:
    using BuilderFactory = CompositeAudioSourceBuilder::BuilderFactory;
    using BuilderFactories = CompositeAudioSourceBuilder::BuilderFactories;

    explicit CompositeAudioSourceBuilderFactoryBuilder(
        const std::shared_ptr<IDeviceIdCompositionStrategy>& deviceIdCompositionStrategy)
        : deviceIdCompositionStrategy_(deviceIdCompositionStrategy) {}

    // Throws TavrinException when the source type has a factory already; an empty factory is taken
    // and fails only when a build needs it.
    CompositeAudioSourceBuilderFactoryBuilder& WithBuilderFactoryForSourceType(
        const MediaSourceType& sourceType, const std::shared_ptr<BuilderFactory>& builderFactory);

    std::shared_ptr<BuilderFactory> BuildBuilderFactory() const;

    const std::shared_ptr<IDeviceIdCompositionStrategy>& GetDeviceIdCompositionStrategy() const {
        return deviceIdCompositionStrategy_;
    }
    const BuilderFactories& GetBuilderFactories() const { return builderFactories_; }

private:
    const std::shared_ptr<IDeviceIdCompositionStrategy> deviceIdCompositionStrategy_;
    BuilderFactories builderFactories_;
};

}  // namespace audio
}  // namespace media
}  // namespace tavrin
