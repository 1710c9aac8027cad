#include "Media/Video/CompositionFactory.h"

#include "Common/System/Checks.h"
#include "Media/MediaSourceRenderDeviceAdapter.h"
#include "Media/RenderDeviceState.h"
#include "Media/Video/CompositionStrategyFactory.h"
#include "PayloadIdentifierFilter.h"
#include "Pipeline/PayloadFactory.h"
#include "Protocol/Sdp/ISdpObjectFactory.h"
#include "Protocol/Sdp/SsrcGenerator.h"
#include "SetNewTimeStampFilter.h"
#include "Video/Composition.h"
#include "Video/VideoCompositionFilter.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<IComposition> CompositionFactory::CreateComposition(const CompositionIdentifier& identifier,
                                                                    const IComposition::Options& options) const {
    const auto layout = options.layoutType;
    TAVRIN_CHECK(
        layout == CompositionLayoutType::Grid || layout == CompositionLayoutType::PictureInPicture ||
            layout == CompositionLayoutType::ReturnFirstFrame,
        "Unsupported composition layout type [" << layout << "] for composition [" << identifier.GetValue() << "]");
    const auto identifierFilter =
        std::make_shared<PayloadIdentifierFilter>(std::vector<pipeline::PayloadIdentifier>(), logger_);
    const auto strategy = compositionStrategyFactory_->CreateCompositionStrategy(options);
    const auto& ssrcGenerator = sdpObjectFactory_->GetSsrcGenerator();
    const pipeline::PayloadIdentifier compositionSsrc(ssrcGenerator->Generate());
    const auto compositionFilter =
        std::make_shared<VideoCompositionFilter>(timeProvider_, controlPacketFactory_, strategy, compositionSsrc);
    const auto newTimeStampFilter = std::make_shared<SetNewTimeStampFilter>(payloadFactory_->CreatePayloadBuilder());
    const auto adapter =
        std::make_shared<MediaSourceRenderDeviceAdapter>(std::make_shared<RenderDeviceState>(eventHandlerFactory_));
    return std::make_shared<Composition>(
        identifier, compositionStrategyFactory_, processedStreamFactory_, payloadPipelineFactory_, payloadFactory_,
        timeProvider_, sdpObjectFactory_, muteDetectionFilterFactory_, logger_, ssrcGenerator, adapter,
        identifierFilter, compositionFilter, newTimeStampFilter, std::make_shared<IComposition::Options>(options));
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
