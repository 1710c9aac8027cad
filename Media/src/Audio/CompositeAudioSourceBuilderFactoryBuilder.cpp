/*
 * Gathers one builder factory per audio source type and packs them into a factory that creates
 * CompositeAudioSourceBuilder objects.
 */
#include "Media/Audio/CompositeAudioSourceBuilderFactoryBuilder.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace audio {

CompositeAudioSourceBuilderFactoryBuilder& CompositeAudioSourceBuilderFactoryBuilder::WithBuilderFactoryForSourceType(
    const MediaSourceType& sourceType, const std::shared_ptr<BuilderFactory>& builderFactory) {
    // emplace does not overwrite, so the first factory registered for a type stays when a
    // duplicate trips the check.
    const bool added = builderFactories_.emplace(sourceType, builderFactory).second;
    TAVRIN_CHECK(added, "Attempted to specify several builder factories for audio source type [" << sourceType << "]");
    return *this;
}

std::shared_ptr<CompositeAudioSourceBuilderFactoryBuilder::BuilderFactory>
CompositeAudioSourceBuilderFactoryBuilder::BuildBuilderFactory() const {
    // The two stored values match the constructor parameters of CompositeAudioSourceBuilder, in
    // the same order.
    return std::make_shared<generic::TrivialFactory<
        CompositeAudioSourceBuilder, IAudioSourceBuilder,
        meta::TypeList<std::shared_ptr<IDeviceIdCompositionStrategy>, BuilderFactories>, meta::TypeList<>>>(
        deviceIdCompositionStrategy_, builderFactories_);
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
