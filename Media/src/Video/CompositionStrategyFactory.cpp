#include "Media/Video/CompositionStrategyFactory.h"

#include "Common/System/Checks.h"
#include "Media/Video/GridInsertionInfoStrategy.h"
#include "Media/Video/PictureInPictureInsertionInfoStrategy.h"
#include "Pipeline/Video/DesiredResolution.h"
#include "Video/ReturnFirstFrameCompositionStrategy.h"
#include "Video/UseBlankStaticFrameAsBackgroundStrategy.h"
#include "Video/UseFirstFrameAsBackgroundStrategy.h"
#include "Video/YuvFrameCompositionStrategy.h"

namespace tavrin {
namespace media {
namespace video {

std::ostream& operator<<(std::ostream& stream, const CompositionLayoutType& value) {
    switch (value) {
        case CompositionLayoutType::Grid:
            return stream << "Grid";
        case CompositionLayoutType::PictureInPicture:
            return stream << "PictureInPicture";
        case CompositionLayoutType::ReturnFirstFrame:
            return stream << "ReturnFirstFrame";
    }
    return stream << "[Unknown tavrin::media::video::CompositionLayoutType=" << static_cast<int64_t>(value) << "]";
}

std::shared_ptr<IFrameCompositionStrategy> CompositionStrategyFactory::CreateCompositionStrategy(
    const IComposition::Options& options) const {
    switch (options.layoutType) {
        case CompositionLayoutType::Grid: {
            const auto dimensions = options.backgroundDimensions.value_or(pipeline::video::kDesiredResolution);
            return std::make_shared<YuvFrameCompositionStrategy>(
                bufferFactory_, std::make_shared<GridInsertionInfoStrategy>(),
                std::make_shared<UseBlankStaticFrameAsBackgroundStrategy>(
                    UseBlankStaticFrameAsBackgroundStrategy::CreateBackgroundPayload(bufferFactory_, payloadFactory_,
                                                                                     dimensions)));
        }
        case CompositionLayoutType::PictureInPicture:
            return std::make_shared<YuvFrameCompositionStrategy>(
                bufferFactory_,
                std::make_shared<PictureInPictureInsertionInfoStrategy>(
                    kMaximalRelativeThumbnailHeight,
                    options.foregroundFramesPosition.value_or(FramePosition::kDefaultPosition),
                    options.customFramePositions),
                std::make_shared<UseFirstFrameAsBackgroundStrategy>());
        case CompositionLayoutType::ReturnFirstFrame:
            return std::make_shared<ReturnFirstFrameCompositionStrategy>();
    }
    // A strategy without a layout could not compose two frames: refuse the options instead.
    TAVRIN_FAIL("Unsupported composition layout type [" << options.layoutType << "]");
    return nullptr;
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
