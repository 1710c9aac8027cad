#include "Media/Video/VideoMuteStrategy.h"

#include "Media/IPayloadProvider.h"
#include "Media/Video/ColorSpaceEnsuringVideoPayloadProviderFactory.h"

#include "Common/System/Checks.h"
#include "Pipeline/MediaDurationConverter.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"
#include "Pipeline/Video/VideoPayloadInfo.h"

namespace tavrin {
namespace media {
namespace video {

std::shared_ptr<pipeline::Payload> VideoMuteStrategy::DoMute(const std::shared_ptr<pipeline::Payload>& payload) const {
    TAVRIN_CHECK(payload->GetMediaType() == pipeline::MediaType::kVideo,
                 "Cannot mute non-Video packets, received: [" << payload->GetMediaType() << "]");
    const auto& size = payload->GetPayloadInfo().GetVideoInfo().displayDimensions;
    if (!muteFrame_ || (*muteFrame_)->GetPayloadInfo().GetVideoInfo().displayDimensions.width != size.width ||
        (*muteFrame_)->GetPayloadInfo().GetVideoInfo().displayDimensions.height != size.height) {
        const auto provider = colorSpaceEnsuringVideoPayloadProviderFactory_->CreatePayloadProvider(
            size, pipeline::MediaDurationRational(math::Rational(0)), payload->GetPayloadIdentifier(),
            payload->GetMediaProtocol());
        muteFrame_ = provider->GetNextFrame();
    }
    const auto& frame = *muteFrame_;
    pipeline::PayloadBuilder builder(payload);
    return builder.WithMediaData(frame->GetMediaData())
        .WithMediaProtocol(frame->GetMediaProtocol())
        .WithPayloadInfo(frame->GetPayloadInfo())
        .BuildPayload();
}

}  // namespace video
}  // namespace media
}  // namespace tavrin
