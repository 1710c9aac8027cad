/*
 * Turns a control payload that asks for a key frame into an RTCP request on the stream's
 * subscription, then passes every payload on, that one included.
 */
#include "Media/PayloadControlKeyFrameFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Protocol/Rtcp/KeyFrameRequest.h"
#include "Webrtc/IStreamSubscription.h"
#include "Webrtc/StreamHelper.h"

#include <ostream>

namespace tavrin {
namespace media {

void PayloadControlKeyFrameFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                               const pipeline::SharedPayloadSinkHandler& sink) {
    // The media type is tested first because control information is read only from control
    // payloads.
    if (payload->GetMediaType() == pipeline::MediaType::kControl &&
        payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
            pipeline::control::ControlPayloadType::kRequiresKeyFrame) {
        // The subscription is held weakly: locking keeps it alive through both uses, and if it has
        // gone the request is skipped.
        if (const auto subscription = subscription_.lock()) {
            protocol::rtcp::KeyFrameRequest request;
            request.MediaSsrc = webrtc::StreamHelper::GetSsrc(subscription);
            subscription->PublishKeyFrameRequest(request);
        }
    }
    sink(payload);
}

void PayloadControlKeyFrameFilter::Print(std::ostream* stream) const {
    *stream << "PayloadControlKeyFrameFilter[HasSubscription=" << (subscription_.expired() ? 0 : 1) << "]";
}

}  // namespace media
}  // namespace tavrin
