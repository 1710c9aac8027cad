#include "Media/MediaSourcePublisher.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {

bool MediaSourcePublisher::TryPublishTo(const std::shared_ptr<webrtc::IMediaStreamTrack>& /*track*/,
                                        const pipeline::MediaType& /*mediaType*/,
                                        std::initializer_list<pipeline::MediaProtocol> acceptableOutputSampleTypes,
                                        const std::shared_ptr<const ISourceDeviceInfo>& /*sourceDevice*/,
                                        const boost::optional<std::shared_ptr<IPayloadPipelineObserver>>& /*observer*/,
                                        const Constraints& /*constraints*/, std::shared_ptr<IMediaSource>* /*source*/) {
    TAVRIN_CHECK(acceptableOutputSampleTypes.size() != 0, "At least one acceptable output sample type is required");
    return false;
}

}  // namespace media
}  // namespace tavrin
