#include "Media/Video/CompositeVideoSourceBuilderFactoryBuilder.h"

#include "Common/Generic/TrivialFactory.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace video {

CompositeVideoSourceBuilderFactoryBuilder& CompositeVideoSourceBuilderFactoryBuilder::WithBuilderFactoryForSourceType(
    const MediaSourceType& sourceType, const std::shared_ptr<BuilderFactory>& builderFactory) {
    const bool added = builderFactories_.emplace(sourceType, builderFactory).second;
    TAVRIN_CHECK(added, "Attempted to specify several builder factories for video source type [" << sourceType << "]");
    return *this;
}

std::shared_ptr<CompositeVideoSourceBuilderFactoryBuilder::BuilderFactory>
CompositeVideoSourceBuilderFactoryBuilder::BuildBuilderFactory() const {
    return std::make_shared<generic::TrivialFactory<
        CompositeVideoSourceBuilder, IVideoSourceBuilder,
        meta::TypeList<std::shared_ptr<IDeviceIdCompositionStrategy>, BuilderFactories>, meta::TypeList<>>>(
        deviceIdCompositionStrategy_, builderFactories_);
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
