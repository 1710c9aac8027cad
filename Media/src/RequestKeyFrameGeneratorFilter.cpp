/*
 * Replaces key-frame requests from upstream with its own, timed by a steady clock and triggered by
 * video payloads. Other payloads pass through unchanged.
 */
#include "RequestKeyFrameGeneratorFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

void RequestKeyFrameGeneratorFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                 const pipeline::SharedPayloadSinkHandler& sink) {
    const auto& info = payload->GetPayloadInfo();
    // The info's own type is checked before GetControlInfo, so only control info is read as such.
    if (payload->GetMediaType() == pipeline::MediaType::kControl &&
        info.GetMediaType() == pipeline::MediaType::kControl &&
        info.GetControlInfo().GetControlPayloadType() == pipeline::control::ControlPayloadType::kRequestKeyFrame) {
        return;
    }
    if (payload->GetMediaType() == pipeline::MediaType::kVideo) {
        const int64_t now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch().count();
        // With a period of 2000000 and last_ at 5000000, video at 6900000 passes alone, while
        // video at 7100000 is preceded by a request. The next is then due from 9100000.
        if (now - last_ >= period_.count()) {
            sink(controlPacketFactory_->CreatePacket(
                pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kRequestKeyFrame),
                payload->GetPayloadIdentifier()));
            last_ = now;
        }
    }
    sink(payload);
}

void RequestKeyFrameGeneratorFilter::Print(std::ostream* stream) const {
    *stream << "RenderDeviceSinkFilter[period: " << period_.count() << "us, last: " << last_ << "us]";
}

}  // namespace media
}  // namespace tavrin
